#pragma once
// The one entry point for adverts. Interstitial requests always end by running their
// continuation: after the advert, or at once when no network in the priority list has one.
// A single instance lives across scene loads; a copy brought by a later scene removes its object.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <functional>

class AdsControl : public Component {
public:
    static inline Ref<AdsControl> _instance;

    void awake() override;

    /// The live instance, or null.
    static AdsControl* Instance() { return _instance.get(); }

    /// An interstitial of slot 2; `_action` runs exactly once.
    void ShowInterstitialAd2(std::function<void()> _action);
    /// An interstitial of slot 3; `_action` runs exactly once.
    void ShowInterstitialAd3(std::function<void()> _action);
    /// A rewarded video can be shown now.
    bool GetRewardAvailable();

private:
    void showInterstitial(int slot, std::function<void()> action);
};
