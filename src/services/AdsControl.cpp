#include "services/AdsControl.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(AdsControl) {
    t.staticField("_instance", &AdsControl::_instance);
}

void AdsControl::awake() {
    if (AdsControl* existing = _instance.get(); existing && existing != this) {
        // Out of sight at once, so that name lookups this frame find the first copy.
        gameObject()->setActive(false);
        Destroy(gameObject());
        return;
    }
    _instance = this;
    Engine::current().dontDestroyOnLoad(gameObject());
}

void AdsControl::ShowInterstitialAd2(std::function<void()> _action) {
    showInterstitial(2, std::move(_action));
}

void AdsControl::ShowInterstitialAd3(std::function<void()> _action) {
    showInterstitial(3, std::move(_action));
}

// No advert network is connected in this build, so none can show an advert: the continuation
// runs at once, as it does on a device where no network has one loaded.
void AdsControl::showInterstitial(int slot, std::function<void()> action) {
    Log::info(cat("ads: no network has an interstitial for slot ", slot));
    if (action) action();
}

bool AdsControl::GetRewardAvailable() {
    return false;
}
