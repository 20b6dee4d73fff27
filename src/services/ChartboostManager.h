#pragma once
// The Chartboost network: an interstitial and a rewarded video cached at the default location.
// Its app identity is the network's own setting ("adverts/networks/Chartboost" in
// config/services.json), not the game's.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/AdNetwork.h"
#include "services/LoadRetry.h"

#include <functional>

class ChartboostManager : public Component {
public:
    static inline Ref<ChartboostManager> Instance;
    bool canShowChartBoostInterstitial = false;   // an interstitial has been cached
    std::function<void()> forInterstitalCallBack; // runs when the interstitial closes
    std::function<void()> forRewardedCallBack;    // runs when the rewarded video completes

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

    /// Stores `_callback` and shows the cached interstitial; false when none is cached.
    bool ShowChartboostInterstitialAd(std::function<void()> _callback);
    /// Stores `_callback` and shows the cached rewarded video; false when none is cached.
    bool ShowChartboostRewardAd(std::function<void()> _callback);
    /// An interstitial is cached at the default location.
    bool hasInterstitial();
    /// A rewarded video is cached at the default location.
    bool hasRewardedVideo();

    static constexpr const char* defaultLocation = "Default";

private:
    void onNotice(const AdNotice& notice);
    AdHandle interstitial_ = 0, rewarded_ = 0;
    LoadRetry retry_; // failed loads of both adverts
    int listener_ = 0;
};
