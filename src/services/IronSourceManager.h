#pragma once
// The ironSource network: its interstitial, its rewarded video and the offerwall, whose credits
// become coins. Started before its first frame with the game's fixed user id and app key from
// config/services.json ("adverts/networks/ironSource": "appKey", "userId").

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/AdNetwork.h"
#include "services/LoadRetry.h"

#include <functional>

class IronSourceManager : public Component {
public:
    static inline Ref<IronSourceManager> _instance;
    std::function<void()> InterstitialCompletedAction; // runs when the interstitial closes
    std::function<void()> RewardCompletedAction;       // runs when the video's reward is earned

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

    /// The live instance, or null.
    static IronSourceManager* Instance() { return _instance.get(); }

    /// ironSource reports an interstitial ready.
    bool IsIronSoruceInterstitial();
    /// Shows the "DefaultInterstitial" placement; `_action` runs when it closes. False when it cannot be
    /// shown.
    bool ShowIronSourceInterstitial(std::function<void()> _action);
    /// ironSource reports a rewarded video available.
    bool isIronSoureRewardAvailable();
    /// Shows the rewarded video; `_action` runs on its reward. False when it cannot be shown.
    bool ShowIronSourceRewardVideo(std::function<void()> _action);
    /// The free-coins offerwall.
    void ShowIronSourceOfferwall();
    /// The offerwall can be opened now.
    bool isOfferwallAvailable();
    /// Asks for offerwall credits not yet reported; they arrive as coins.
    void GetOfferwallCredits();
    /// Adds `credits` coins to the balance, stores it and refreshes the map's coin label.
    void OnCompleteRewardedAdToEarnCoins(int credits);

    static constexpr const char* interstitialPlacement = "DefaultInterstitial";

private:
    void onNotice(const AdNotice& notice);
    AdHandle interstitial_ = 0, rewarded_ = 0;
    LoadRetry retry_; // failed loads of both adverts
    int listener_ = 0, pauseListener_ = 0;
};
