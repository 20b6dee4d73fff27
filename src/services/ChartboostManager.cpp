/*
 * Keeps an interstitial and a rewarded video loaded from the Chartboost network and runs the
 * caller's callback when one ends. After awake settles which instance lives, onEnable subscribes
 * to notices and start creates and loads both adverts. A show call stores the callback, and
 * onNotice runs it when the matching event arrives. Failed loads go to retry_, which update
 * drives.
 */
#include "services/ChartboostManager.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(ChartboostManager) {
    t.staticField("Instance", &ChartboostManager::Instance);
    t.field("canShowChartBoostInterstitial", &ChartboostManager::canShowChartBoostInterstitial);
}

namespace {
AdNetwork& network() {
    return AdNetworks::get("Chartboost");
}
} // namespace

void ChartboostManager::awake() {
    // The first instance wins; onEnable and onDestroy compare against Instance, so a duplicate
    // neither subscribes nor touches the adverts.
    if (ChartboostManager* existing = Instance.get(); existing && existing != this) {
        gameObject()->setActive(false);
        Destroy(gameObject());
        return;
    }
    Instance = this;
    Engine::current().dontDestroyOnLoad(gameObject());
}

void ChartboostManager::onEnable() {
    // A nonzero listener_ means already subscribed; onDisable resets it to 0, so enabling again
    // subscribes just once.
    if (Instance.get() != this || listener_) return;
    Ref<ChartboostManager> self = this;
    listener_ = network().addListener([self](const AdNotice& n) {
        if (ChartboostManager* m = self.get()) m->onNotice(n);
    });
}

void ChartboostManager::onDisable() {
    if (listener_) network().removeListener(listener_);
    listener_ = 0;
}

void ChartboostManager::onDestroy() {
    if (Instance.get() != this) return;
    for (AdHandle h : {interstitial_, rewarded_})
        if (h) network().destroy(h);
    interstitial_ = rewarded_ = 0;
}

void ChartboostManager::update() {
    // This must be the same clock that onNotice passes to failed(), or the waits would be measured
    // from the wrong moment.
    retry_.run(network(), Time::realtimeSinceStartup());
}

void ChartboostManager::start() {
    AdNetwork& net = network();
    net.setConsent(AdConsent::Undecided);
    net.setAutoReload(true); // automatic caching
    // Both handles are stored before the first load, because onNotice recognises an advert by
    // comparing handles.
    interstitial_ = net.create(AdFormat::Interstitial, defaultLocation);
    rewarded_ = net.create(AdFormat::Rewarded, defaultLocation);
    net.load(interstitial_);
    net.load(rewarded_);
}

bool ChartboostManager::hasInterstitial() {
    return interstitial_ && network().isLoaded(interstitial_);
}

bool ChartboostManager::hasRewardedVideo() {
    return rewarded_ && network().isLoaded(rewarded_);
}

bool ChartboostManager::ShowChartboostInterstitialAd(std::function<void()> _callback) {
    // Checked before the callback is stored, so a refused call leaves the earlier callback in
    // place and drops the new one unrun.
    if (!hasInterstitial()) return false;
    forInterstitalCallBack = std::move(_callback);
    return network().show(interstitial_);
}

bool ChartboostManager::ShowChartboostRewardAd(std::function<void()> _callback) {
    if (!hasRewardedVideo()) return false;
    forRewardedCallBack = std::move(_callback);
    return network().show(rewarded_);
}

void ChartboostManager::onNotice(const AdNotice& n) {
    // Until start runs both handles are 0, so a notice with handle 0 would otherwise pass for the
    // interstitial's.
    if (n.handle == 0) return;
    if (n.handle == interstitial_) {
        switch (n.event) {
        case AdEvent::Loaded:
            canShowChartBoostInterstitial = true;
            retry_.loaded(n.handle);
            Log::info("Chartboost: interstitial cached");
            break;
        case AdEvent::Closed: {
            Log::info("Chartboost: interstitial closed");
            // A copy is called, since the callback may show another advert and so replace the
            // stored function while it is still running.
            auto callback = forInterstitalCallBack;
            if (callback) callback();
            network().load(interstitial_);
            break;
        }
        case AdEvent::LoadFailed:
            Log::error("Chartboost: interstitial cache failed: " + n.message);
            // The failed() call does more than supply the number: it books the next attempt, so
            // removing this message would remove the retry too.
            Log::info(cat("Chartboost: asked again in ", retry_.failed(n.handle, Time::realtimeSinceStartup()), " s"));
            break;
        case AdEvent::ShowFailed:
            Log::error("Chartboost: interstitial show failed: " + n.message);
            break;
        default:
            Log::info(cat("Chartboost: interstitial ", toString(n.event)));
            break;
        }
    } else if (n.handle == rewarded_) {
        switch (n.event) {
        // The reward, not the close, runs the callback; a video closed without a reward reaches
        // the default case and is only logged.
        case AdEvent::Rewarded: {
            Log::info(cat("Chartboost: rewarded video completed, reward ", n.rewardAmount));
            auto callback = forRewardedCallBack;
            if (callback) callback();
            network().load(rewarded_);
            break;
        }
        case AdEvent::Loaded:
            retry_.loaded(n.handle);
            Log::info("Chartboost: rewarded video cached");
            break;
        case AdEvent::LoadFailed:
            Log::error("Chartboost: rewarded video cache failed: " + n.message);
            Log::info(cat("Chartboost: asked again in ", retry_.failed(n.handle, Time::realtimeSinceStartup()), " s"));
            break;
        case AdEvent::ShowFailed:
            Log::error("Chartboost: rewarded video show failed: " + n.message);
            break;
        default:
            Log::info(cat("Chartboost: rewarded video ", toString(n.event)));
            break;
        }
    }
}
