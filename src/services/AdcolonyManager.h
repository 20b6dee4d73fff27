#pragma once
// A place for the AdColony network on the service object. No priority number reaches it and it
// has no advert to offer; it keeps a single instance like the other network managers.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class AdcolonyManager : public Component {
public:
    static inline Ref<AdcolonyManager> instance;

    void awake() override;

    /// Always false: this network serves no interstitial.
    bool isInterstitialReady() const { return false; }
    /// Always false: this network serves no rewarded video.
    bool isRewardedVideoReady() const { return false; }
};
