/*
 * Keeps three interstitial slots and one rewarded video requested from AdMob, and shows adverts by
 * trying networks in the order given by the AppDetails priority lists. Awake registers one
 * listener and makes the first requests. From then on AdMob notices drive the cycle: a failed load
 * is scheduled for another try that update carries out, and a closed advert leads to the next
 * request. Callers hand in continuations, which are stored for AdMob until its notice arrives, or
 * passed on to the ironSource or Chartboost manager. One instance owns the handles and the
 * listener; a second copy removes itself in awake before it acquires either.
 */
#include "services/AdsControl.h"

#include "level/CONSTANTS.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/ServicesConfig.h"
#include "hero/Progress.h"
#include "services/AppDetails.h"
#include "services/ChartboostManager.h"
#include "services/IronSourceManager.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// The strings are the names by which the reflection layer knows these members, so a C++ rename
// must leave them unchanged or lookups by the old name stop working.
REFLECT_COMPONENT(AdsControl) {
    t.staticField("_instance", &AdsControl::_instance);
    t.staticField("NoADS", &AdsControl::NoADS);
    t.field("isBanner", &AdsControl::isBanner);
    t.field("ShouldBanner", &AdsControl::ShouldBanner);
    t.field("InterStitialAdCounter", &AdsControl::InterStitialAdCounter);
    t.field("isAdsLoaded", &AdsControl::isAdsLoaded);
    t.field("isAdLoaded", &AdsControl::isAdLoaded);
    t.field("ifNetworkState", &AdsControl::ifNetworkState);
    t.handler("ShowFB", &AdsControl::ShowFB);
    t.handler("RateMyGame", &AdsControl::RateMyGame);
    t.handler("LoadAds", &AdsControl::LoadAds);
}

namespace {

AdNetwork& admobNetwork() {
    return AdNetworks::get("AdMob");
}

// Returns a reference to the configured string itself. The result may be empty, which
// requestInterstitial checks before it creates a handle.
const std::string& unitId(int slot) {
    switch (slot) {
    case 1:
        return CONSTANTS::AdmobInterstitialId_Android1;
    case 2:
        return CONSTANTS::AdmobInterstitialId_Android2;
    default:
        return CONSTANTS::AdmobInterstitialId_Android3;
    }
}

// The digit of ShowInterstitialAd1/2/3: 1 and 2 are their own slots, anything else is slot 3.
int slotOf(int n) {
    // Folds any number into the range 1 to 3, so 2 stays 2 while 0 or 7 becomes 3. The slot
    // accessors below rely on this and need no error path.
    return n == 1 || n == 2 ? n : 3;
}

} // namespace

// Claims the single instance, or withdraws if another one is alive. The order matters: the
// listener is registered before the first requests, so that no load result can arrive unheard.
void AdsControl::awake() {
    if (AdsControl* existing = _instance.get(); existing && existing != this) {
        // Out of sight at once, so that name lookups this frame find the first copy.
        gameObject()->setActive(false);
        Destroy(gameObject());
        // Leaving here means a copy has no listener and no handles, which is what update and
        // onDestroy test through listener_.
        return;
    }
    ShouldBanner = false;
    _instance = this;
    // The no-ads purchase lasts beyond the run in which it was made.
    if (Progress::get(Progress::Key::NoAds) == 1) NoADS = true;
    // The callback holds a Ref and looks it up on each notice, so a notice that arrives after this
    // component is gone is dropped instead of reaching a dead object.
    Ref<AdsControl> self = this;
    listener_ = admobNetwork().addListener([self](const AdNotice& n) {
        if (AdsControl* a = self.get()) a->onAdMobNotice(n);
    });
    for (int slot = 1; slot <= 3; ++slot)
        requestInterstitial(slot);
    requestRewardBasedVideo();
    Engine::current().dontDestroyOnLoad(gameObject());
}

void AdsControl::start() {
    isConnectedToInternet(false);
}

// Repeats failed loads once their wait is over. The time must come from the same clock that
// onAdMobNotice passes to retry_.failed, since the waits are measured against it.
void AdsControl::update() {
    if (listener_) retry_.run(admobNetwork(), Time::realtimeSinceStartup());
}

void AdsControl::onDestroy() {
    if (!listener_) return; // a copy that gave way to the instance
    AdNetwork& net = admobNetwork();
    // The listener goes first, so that destroying the handles cannot call back into a component
    // that is being torn down.
    net.removeListener(listener_);
    for (AdHandle h : {interstitial1, interstitial2, interstitial3, rewardBasedVideo})
        if (h) net.destroy(h);
    // Marks the component as released: update stops retrying and a second call would return at
    // once.
    listener_ = 0;
}

// Returns a reference, so requestInterstitial can replace the handle through it. Zero means the
// slot has no advert object.
AdHandle& AdsControl::slotHandle(int slot) {
    slot = slotOf(slot);
    return slot == 1 ? interstitial1 : slot == 2 ? interstitial2 : interstitial3;
}

// The continuation that belongs to the same slot as slotHandle; showInterstitial writes it and the
// Opened notice reads it.
std::function<void()>& AdsControl::slotAction(int slot) {
    slot = slotOf(slot);
    return slot == 1   ? loadintactioninterstitial1
           : slot == 2 ? loadintactioninterstitial2
                       : loadintactioninterstitial3;
}

// A fresh handle with the slot's unit id, loaded with a default request. A slot without a unit id
// in the configuration is never requested.
void AdsControl::requestInterstitial(int slot) {
    AdNetwork& net = admobNetwork();
    AdHandle& h = slotHandle(slot);
    if (h) {
        // The pending retry must be forgotten while the old handle is still known; otherwise
        // update could try to load a handle that has been destroyed.
        retry_.forget(h);
        net.destroy(h);
    }
    // Cleared before the unit id check, so that the early return leaves an empty slot and not a
    // handle already destroyed.
    h = 0;
    const std::string& unit = unitId(slotOf(slot));
    if (unit.empty()) {
        Log::error(
            cat("ads: no AdMob unit id for interstitial slot ", slotOf(slot), "; the slot is not requested"));
        return;
    }
    h = net.create(AdFormat::Interstitial, unit);
    net.load(h);
}

// Unlike an interstitial slot, the rewarded video keeps one handle for the life of the component:
// it is created on the first call and only loaded again on later ones.
void AdsControl::requestRewardBasedVideo() {
    AdNetwork& net = admobNetwork();
    if (CONSTANTS::AdmobRewardVideoId_Android.empty()) {
        Log::error("ads: no AdMob unit id for the rewarded video; it is not requested");
        return;
    }
    if (!rewardBasedVideo)
        rewardBasedVideo = net.create(AdFormat::Rewarded, CONSTANTS::AdmobRewardVideoId_Android);
    net.load(rewardBasedVideo);
}

// Routes a notice by its handle, first to the rewarded video and then to the slot that owns it. A
// handle that matches none of them, such as one already replaced, is ignored.
void AdsControl::onAdMobNotice(const AdNotice& n) {
    // Empty slots also hold zero, so without this check a notice with no handle would match the
    // first of them.
    if (n.handle == 0) return;
    if (n.handle == rewardBasedVideo) {
        switch (n.event) {
        case AdEvent::Loaded:
            Log::info("HandleRewardBasedVideoLoaded event received");
            retry_.loaded(n.handle);
            break;
        case AdEvent::LoadFailed: {
            Log::error("HandleRewardBasedVideoFailedToLoad event received with message: " + n.message);
            // Books the next try and returns the wait in seconds, used here only for the trace;
            // the load itself is repeated from update.
            double wait = retry_.failed(n.handle, Time::realtimeSinceStartup());
            Log::trace(cat("ads: AdMob rewarded video asked again in ", wait, " s"));
            break;
        }
        case AdEvent::Opened:
            Log::info("HandleRewardBasedVideoOpened event received");
            break;
        case AdEvent::Started:
            Log::info("HandleRewardBasedVideoStarted event received");
            break;
        case AdEvent::LeftApp:
            Log::info("HandleRewardBasedVideoLeftApplication event received");
            break;
        case AdEvent::Rewarded: {
            Log::info(
                cat("HandleRewardBasedVideoRewarded event received for ", n.rewardAmount, " ", n.rewardName));
            // A copy: the continuation may ask for the next video, which stores a new one.
            auto action = onRewardVideoPlayed;
            if (action) action();
            break;
        }
        case AdEvent::Closed: {
            Log::info("HandleRewardBasedVideoClosed event received");
            // The next video is requested before the close continuation runs, so the request does
            // not depend on what that continuation does. It runs on closing whether or not a
            // Rewarded notice came before.
            requestRewardBasedVideo();
            auto close = onRewardClosePlayed;
            if (close) close();
            break;
        }
        default:
            break;
        }
        return;
    }
    for (int slot = 1; slot <= 3; ++slot) {
        if (n.handle != slotHandle(slot)) continue;
        switch (n.event) {
        case AdEvent::Loaded:
            Log::info(cat("HandleAdLoaded event received (slot ", slot, ")"));
            retry_.loaded(n.handle);
            break;
        case AdEvent::LoadFailed: {
            Log::error("HandleFailedToReceiveAd event received with message: " + n.message);
            double wait = retry_.failed(n.handle, Time::realtimeSinceStartup());
            Log::trace(cat("ads: AdMob slot ", slot, " asked again in ", wait, " s"));
            break;
        }
        case AdEvent::Opened: {
            Log::info(cat("HandleAdOpened event received (slot ", slot, ")"));
            // The game goes on behind the advert: the continuation runs as it opens.
            auto action = slotAction(slot);
            if (action) action();
            break;
        }
        case AdEvent::Closed:
            Log::info(cat("HandleAdClosed event received (slot ", slot, ")"));
            // This replaces the slot's handle, so n.handle no longer matches any slot afterwards;
            // the return below ends the search.
            requestInterstitial(slot);
            break;
        case AdEvent::ShowFailed:
            Log::error(cat("ads: AdMob slot ", slot, " could not show: ", n.message));
            break;
        default:
            break;
        }
        return;
    }
}

// Splits the list at commas and keeps the valid integers in order, duplicates included. For
// example "2, x,1" gives 2 and 1 and logs entry 2. An empty list still counts as one empty entry,
// so it logs an error and returns nothing.
std::vector<int> AdsControl::parsePriority(const std::string& list, const char* field) {
    std::vector<int> out;
    size_t start = 0;
    for (int index = 1;; ++index) {
        size_t comma = list.find(',', start);
        std::string piece =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t b = piece.find_first_not_of(" \t"), e = piece.find_last_not_of(" \t");
        std::string number = b == std::string::npos ? std::string() : piece.substr(b, e - b + 1);
        bool ok = !number.empty();
        long value = 0;
        if (ok) {
            errno = 0;
            char* end = nullptr;
            value = std::strtol(number.c_str(), &end, 10);
            // The whole piece must be consumed, and the value must fit both long (errno) and int.
            // The character test also rejects whitespace that strtol would skip but the trim above
            // does not remove, such as a leading newline.
            ok = end && *end == '\0' && errno == 0 && value >= INT_MIN && value <= INT_MAX &&
                 number.find_first_not_of("+-0123456789") == std::string::npos;
        }
        // One bad entry costs only itself: the networks after it are still asked.
        if (ok) out.push_back(int(value));
        else
            Log::error(cat("ads: AppDetails.", field, " \"", list, "\": entry ", index, " \"", piece,
                           "\" is not a decimal integer; skipped"));
        if (comma == std::string::npos) break;
        // After a trailing comma, start equals the list's length, which substr accepts; the last
        // entry is then empty and is reported as such.
        start = comma + 1;
    }
    return out;
}

void AdsControl::ShowInterstitialAd1(std::function<void()> _action) {
    showInterstitial(1, std::move(_action));
}

void AdsControl::ShowInterstitialAd2(std::function<void()> _action) {
    showInterstitial(2, std::move(_action));
}

void AdsControl::ShowInterstitialAd3(std::function<void()> _action) {
    showInterstitial(3, std::move(_action));
}

// The first network of the list that has an advert serves; a network whose show is refused at the
// last moment (another advert still on screen) counts as not having one, so the continuation is
// never left waiting for an advert that will not come.
void AdsControl::showInterstitial(int slot, std::function<void()> action) {
    // The player paid to be rid of these: the game goes straight on. Rewarded videos, which the
    // player asks for, stay.
    if (NoADS) {
        Log::trace(cat("ads: no adverts bought; interstitial slot ", slotOf(slot), " skipped"));
        if (action) action();
        return;
    }
    // The list is parsed on every call, so a changed AppDetails value applies to the next advert,
    // and a bad entry is logged each time.
    for (int network :
         parsePriority(AppDetails::InterstitialAdNetworkPriority, "InterstitialAdNetworkPriority")) {
        if (network == admob) {
            AdNetwork& net = admobNetwork();
            AdHandle h = slotHandle(slot);
            // A slot with no unit id has handle zero and is passed over like one that is still
            // loading.
            if (!h || !net.isLoaded(h)) continue;
            // Stored before show, so an Opened notice raised from within that call would already
            // find it. It is copied, not moved, because a refused show leaves action to the
            // networks that follow.
            slotAction(slot) = action;
            if (net.show(h)) {
                Log::trace(cat("ads: interstitial slot ", slotOf(slot), " from AdMob"));
                return;
            }
        } else if (network == ironSource) {
            IronSourceManager* iron = IronSourceManager::Instance();
            if (iron && iron->IsIronSoruceInterstitial() && iron->ShowIronSourceInterstitial(action)) {
                Log::trace("ads: interstitial from ironSource");
                return;
            }
        } else if (network == chartboost) {
            ChartboostManager* cb = ChartboostManager::Instance.get();
            if (cb && cb->hasInterstitial() && cb->ShowChartboostInterstitialAd(action)) {
                Log::trace("ads: interstitial from Chartboost");
                return;
            }
        }
    }
    Log::trace(cat("ads: no network has an interstitial for slot ", slotOf(slot)));
    // Reached when the list is empty, holds only unknown numbers, or every network declined; the
    // caller's flow continues at once.
    if (action) action();
}

bool AdsControl::GetRewardAvailable() {
    // Only networks the rewarded list asks can play one: a loaded video of a network left out of
    // the list would light a button that does nothing. Chartboost is not consulted.
    for (int network : parsePriority(AppDetails::RewardedNetworkPriority, "RewardedNetworkPriority")) {
        if (network == admob && rewardBasedVideo && admobNetwork().isLoaded(rewardBasedVideo)) return true;
        if (network == ironSource)
            if (IronSourceManager* iron = IronSourceManager::Instance(); iron && iron->isIronSoureRewardAvailable())
                return true;
    }
    return false;
}

// Takes the first network in the list that agrees to play. If none does, an error is logged and
// neither continuation is called, so no reward is given without a video.
void AdsControl::ShowRewardVideoAd(std::function<void()> _action, std::function<void()> _close) {
    for (int network : parsePriority(AppDetails::RewardedNetworkPriority, "RewardedNetworkPriority")) {
        if (network == admob) {
            AdNetwork& net = admobNetwork();
            if (!rewardBasedVideo || !net.isLoaded(rewardBasedVideo)) continue;
            if (net.show(rewardBasedVideo)) {
                // Moved only after show has accepted; a refusal must leave both continuations
                // intact for the next network in the list.
                onRewardVideoPlayed = std::move(_action);
                onRewardClosePlayed = std::move(_close);
                Log::trace("ads: rewarded video from AdMob");
                return;
            }
        } else if (network == ironSource) {
            IronSourceManager* iron = IronSourceManager::Instance();
            if (iron && iron->isIronSoureRewardAvailable() && iron->ShowIronSourceRewardVideo(_action)) {
                Log::trace("ads: rewarded video from ironSource");
                return;
            }
        } else if (network == chartboost) {
            ChartboostManager* cb = ChartboostManager::Instance.get();
            if (cb && cb->hasRewardedVideo() && cb->ShowChartboostRewardAd(_action)) {
                Log::trace("ads: rewarded video from Chartboost");
                return;
            }
        }
    }
    Log::error("Error not available");
}

void AdsControl::ShowFB() {
    std::string link = ServicesConfig::getString("adverts/ShowFBLink", "");
    if (!link.empty()) Device::openUrl(link);
}

void AdsControl::RateMyGame() {
    if (CONSTANTS::RateUsLink.empty())
        Log::error("ads: RateMyGame: no store link (constants/RateUsLink) configured");
    else
        Device::openUrl(CONSTANTS::RateUsLink);
}

// Refreshes ifNetworkState on every call, while isAdsLoaded is only ever raised here: losing the
// connection later does not lower it. The argument has no effect.
bool AdsControl::isConnectedToInternet(bool /*shouldIgonre*/) {
    bool reachable = Device::isInternetReachable();
    ifNetworkState = reachable;
    if (reachable) isAdsLoaded = true;
    return reachable;
}

// Requests everything anew. Interstitials that were already loaded are destroyed and replaced,
// while the rewarded video's handle is kept and loaded again.
void AdsControl::LoadAds() {
    isAdLoaded = true;
    for (int slot = 1; slot <= 3; ++slot)
        requestInterstitial(slot);
    requestRewardBasedVideo();
}
