/*
 * Carries ironSource adverts from start-up to their rewards. start() sets the user and the
 * consent, initialises the three formats, then creates and loads an interstitial and a rewarded
 * video. The show methods keep the caller's action and open the advert; the network's notices come
 * back through the listener to onNotice, which runs that action on close or on reward, turns
 * offerwall credits into coins and hands failed loads to retry_. update() asks for those loads
 * again when their wait is over. The one component held in _instance does the listening and keeps
 * the two advert handles.
 */
#include "services/IronSourceManager.h"

#include "hero/PlayerManeger.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/ServicesConfig.h"
#include "hero/Progress.h"
#include "platform/ui/Text.h"
#include "shell/LevelScreen.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

REFLECT_COMPONENT(IronSourceManager) {
    t.staticField("_instance", &IronSourceManager::_instance);
    t.handler("ShowIronSourceOfferwall", &IronSourceManager::ShowIronSourceOfferwall);
    t.handler("GetOfferwallCredits", &IronSourceManager::GetOfferwallCredits);
    t.handler("OnCompleteRewardedAdToEarnCoins", &IronSourceManager::OnCompleteRewardedAdToEarnCoins);
}

namespace {

AdNetwork& network() {
    return AdNetworks::get("ironSource");
}

bool isLowerHex(const std::string& s) {
    return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// 8-4-4-4-12 hexadecimal digits.
bool isUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        // Dashes must stand at exactly these four places and nowhere else: 8 digits fill 0 to 7,
        // so the first dash is at 8, then 4 digits come before each dash at 13, 18 and 23, leaving
        // 24 to 35 for the last 12.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (s[i] == '-')) return false;
        // The cast matters: isxdigit is undefined for a negative char, which a byte above 127 can
        // be.
        if (!dash && !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

} // namespace

void IronSourceManager::awake() {
    // A second copy leaves _instance alone and removes its own object; the early return keeps it
    // from taking the first copy's place.
    if (IronSourceManager* existing = _instance.get(); existing && existing != this) {
        gameObject()->setActive(false);
        Destroy(gameObject());
        return;
    }
    _instance = this;
}

// Subscribed while enabled only: a second subscription after a re-enable would run every
// continuation twice.
void IronSourceManager::onEnable() {
    // A duplicate does not subscribe, and a non-zero listener_ means the subscription is still
    // live.
    if (_instance.get() != this || listener_) return;
    Ref<IronSourceManager> self = this;
    listener_ = network().addListener([self](const AdNotice& n) {
        if (IronSourceManager* m = self.get()) m->onNotice(n);
    });
    pauseListener_ = AppLifecycle::addPauseListener([](bool paused) { network().setPaused(paused); });
}

void IronSourceManager::onDisable() {
    // Zero stands for no subscription; resetting both below lets the next onEnable subscribe
    // again.
    if (listener_) network().removeListener(listener_);
    if (pauseListener_) AppLifecycle::removePauseListener(pauseListener_);
    listener_ = pauseListener_ = 0;
}

void IronSourceManager::onDestroy() {
    // Only the instance gives its adverts back; with the handles at 0 the availability checks
    // answer false from then on.
    if (_instance.get() != this) return;
    for (AdHandle h : {interstitial_, rewarded_})
        if (h) network().destroy(h);
    interstitial_ = rewarded_ = 0;
}

void IronSourceManager::update() {
    // The clock must be the one given to retry_.failed in onNotice, since the due times are
    // compared with it.
    retry_.run(network(), Time::realtimeSinceStartup());
}

void IronSourceManager::start() {
    AdNetwork& net = network();
    std::string appKey = ServicesConfig::getString("adverts/networks/ironSource/appKey", "");
    std::string userId = ServicesConfig::getString("adverts/networks/ironSource/userId", "");
    if (!appKey.empty() && (appKey.size() != 8 || !isLowerHex(appKey)))
        Log::error(cat(ServicesConfig::source(), ": /adverts/networks/ironSource/appKey: \"", appKey,
                       "\" is not 8 lowercase hexadecimal characters"));
    if (!userId.empty() && !isUuid(userId))
        Log::error(cat(ServicesConfig::source(), ": /adverts/networks/ironSource/userId: \"", userId,
                       "\" is not a 36-character UUID"));
    net.setUserId(userId);
    net.setConsent(AdConsent::Given);
    net.validateIntegration();
    // Client-side callbacks: the notices come to this game, not to a server of the studio.
    net.initialise(appKey, AdFormat::Rewarded);
    net.initialise(appKey, AdFormat::Offerwall);
    net.initialise(appKey, AdFormat::Interstitial);
    interstitial_ = net.create(AdFormat::Interstitial, interstitialPlacement);
    rewarded_ = net.create(AdFormat::Rewarded, "DefaultRewardedVideo");
    // ironSource keeps a rewarded video loaded by itself once started; asked here once, and
    // after every close by the network's own reloading.
    net.setAutoReload(true);
    net.load(rewarded_);
    net.load(interstitial_);
}

bool IronSourceManager::IsIronSoruceInterstitial() {
    return interstitial_ && network().isLoaded(interstitial_);
}

bool IronSourceManager::ShowIronSourceInterstitial(std::function<void()> _action) {
    if (!IsIronSoruceInterstitial()) return false;
    // Stored before show, so that it is in place even if a notice arrives during the call; it
    // replaces any earlier action.
    InterstitialCompletedAction = std::move(_action);
    return network().show(interstitial_);
}

bool IronSourceManager::isIronSoureRewardAvailable() {
    return rewarded_ && network().isLoaded(rewarded_);
}

bool IronSourceManager::ShowIronSourceRewardVideo(std::function<void()> _action) {
    if (!isIronSoureRewardAvailable()) return false;
    RewardCompletedAction = std::move(_action);
    return network().show(rewarded_);
}

void IronSourceManager::ShowIronSourceOfferwall() {
    network().showOfferwall("DefaultOfferWall");
}

bool IronSourceManager::isOfferwallAvailable() {
    return network().isOfferwallAvailable();
}

void IronSourceManager::GetOfferwallCredits() {
    network().requestOfferwallCredits();
}

void IronSourceManager::OnCompleteRewardedAdToEarnCoins(int credits) {
    Progress::earnCoins(credits);
}

void IronSourceManager::onNotice(const AdNotice& n) {
    if (n.format == AdFormat::Offerwall) {
        if (n.event == AdEvent::OfferwallCredits) {
            auto it = n.data.find("credits");
            std::string text = it == n.data.end() ? std::string() : it->second;
            errno = 0;
            char* end = nullptr;
            // Empty text becomes -1 and is refused. strtol stops at the first character it cannot
            // use, so "12x" leaves end at the x and is refused too. errno reports a number too big
            // for long, and the INT_MAX test one that fits a long but not an int. "0" passes.
            long credits = text.empty() ? -1 : std::strtol(text.c_str(), &end, 10);
            if (text.empty() || !end || *end != '\0' || errno != 0 || credits < 0 || credits > INT_MAX) {
                Log::error(cat("ironSource: offerwall credits report: \"credits\" = \"", text,
                               "\" is not a whole number of 0 or more; no coins added"));
                return;
            }
            Log::info(cat("ironSource: offerwall credits ", credits));
            OnCompleteRewardedAdToEarnCoins(int(credits));
        } else if (n.event == AdEvent::ShowFailed) {
            Log::error("ironSource: offerwall could not show: " + n.message);
        } else {
            Log::info(cat("ironSource: ", toString(n.event)));
        }
        return;
    }
    // Both handles are 0 until start() creates the adverts, so a notice with handle 0 must not
    // count as the interstitial.
    if (n.handle == interstitial_ && interstitial_) {
        switch (n.event) {
        case AdEvent::Closed: {
            Log::info("ironSource: interstitial closed");
            network().load(interstitial_);
            // A copy is called, because the action may itself show another advert and so replace
            // the member while it runs.
            auto action = InterstitialCompletedAction;
            if (action) action();
            break;
        }
        case AdEvent::Loaded:
            retry_.loaded(n.handle);
            Log::info("ironSource: interstitial loaded");
            break;
        case AdEvent::LoadFailed:
            Log::error("ironSource: interstitial load failed: " + n.message);
            // The log line also does the scheduling: failed() books the next load and returns its
            // wait, 2 s after a first failure and 4 s after a second.
            Log::info(cat("ironSource: asked again in ", retry_.failed(n.handle, Time::realtimeSinceStartup()), " s"));
            break;
        case AdEvent::ShowFailed:
            Log::error("ironSource: interstitial show failed: " + n.message);
            break;
        default:
            Log::info(cat("ironSource: interstitial ", toString(n.event)));
            break;
        }
    } else if (n.handle == rewarded_ && rewarded_) {
        switch (n.event) {
        case AdEvent::Rewarded: {
            Log::info(cat("ironSource: rewarded video reward ", n.rewardAmount, " ", n.rewardName));
            auto action = RewardCompletedAction;
            if (action) action();
            break;
        }
        case AdEvent::Loaded:
            retry_.loaded(n.handle);
            Log::info("ironSource: rewarded video loaded");
            break;
        case AdEvent::LoadFailed:
            Log::error("ironSource: rewarded video load failed: " + n.message);
            Log::info(cat("ironSource: asked again in ", retry_.failed(n.handle, Time::realtimeSinceStartup()), " s"));
            break;
        case AdEvent::ShowFailed:
            Log::error("ironSource: rewarded video show failed: " + n.message);
            break;
        default:
            Log::info(cat("ironSource: rewarded video ", toString(n.event)));
            break;
        }
    }
}
