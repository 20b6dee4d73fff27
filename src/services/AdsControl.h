#pragma once
// The one entry point for adverts. Interstitial requests always end by running their
// continuation: after the advert, or at once when no network in the priority list has one.
// A single instance lives across scene loads; a copy brought by a later scene removes its object.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/AdNetwork.h"
#include "services/LoadRetry.h"

#include <functional>
#include <string>
#include <vector>

class AdsControl : public Component {
public:
    static inline Ref<AdsControl> _instance;
    AdHandle interstitial1 = 0, interstitial2 = 0, interstitial3 = 0; // the AdMob interstitial slots
    static inline bool NoADS = false; // the no-ads purchase (stored "NO_ADS"): no interstitials, item hidden
    AdHandle rewardBasedVideo = 0;    // the AdMob rewarded video
    bool isBanner = false, ShouldBanner = false;
    int InterStitialAdCounter = 0;
    bool isAdsLoaded = false, isAdLoaded = false, ifNetworkState = true;
    std::function<void()> loadintactioninterstitial1, loadintactioninterstitial2, loadintactioninterstitial3;
    std::function<void()> onRewardVideoPlayed; // AdMob rewarded video: on its reward
    std::function<void()> onRewardClosePlayed; // ...and on its close

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// The live instance, or null.
    static AdsControl* Instance() { return _instance.get(); }

    /// An interstitial of slot 1; `_action` runs exactly once.
    void ShowInterstitialAd1(std::function<void()> _action);
    /// An interstitial of slot 2; `_action` runs exactly once.
    void ShowInterstitialAd2(std::function<void()> _action);
    /// An interstitial of slot 3; `_action` runs exactly once.
    void ShowInterstitialAd3(std::function<void()> _action);
    /// A rewarded video can be shown now: AdMob's or ironSource's, when the rewarded priority list
    /// names that network (Chartboost is not asked).
    bool GetRewardAvailable();
    /// A rewarded video from the first network in the rewarded priority list that has one;
    /// `_action` runs when it is earned, `_close` when AdMob's video closes. Nothing runs when none has one.
    void ShowRewardVideoAd(std::function<void()> _action, std::function<void()> _close);

    /// Button: the game's social-media page.
    void ShowFB();
    /// Button: the game's store page.
    void RateMyGame();
    /// Whether the device reports any network.
    bool isConnectedToInternet(bool shouldIgonre);
    /// Loads the three AdMob interstitials and the AdMob rewarded video again.
    void LoadAds();

    /// A priority list as network numbers, in order. An entry that is not a decimal integer (a
    /// name, an empty list, a doubled comma) is skipped and logged, naming `field`.
    static std::vector<int> parsePriority(const std::string& list, const char* field);

    // Network numbers of the priority lists.
    static constexpr int admob = 1, ironSource = 2, chartboost = 5;

private:
    void showInterstitial(int slot, std::function<void()> action);
    void requestInterstitial(int slot);
    void requestRewardBasedVideo();
    AdHandle& slotHandle(int slot);
    std::function<void()>& slotAction(int slot);
    void onAdMobNotice(const AdNotice& notice);
    int listener_ = 0;
    LoadRetry retry_; // failed loads of the AdMob slots and the rewarded video
};
