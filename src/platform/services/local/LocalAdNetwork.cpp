/*
 * Plays the part of an advert network inside the game, with simulated loads, test screens and
 * rewards. load() gives an advert a due time on clock_, advance() moves that clock and finishes
 * the loads that are due, and show() opens a screen for a loaded advert. While it is open,
 * showing_ holds its serial, and videoFinished(), offerCompleted() and screenClosed() ignore calls
 * with another serial. What happens is reported through notify(). Handles, screen serials and the
 * fill switch are shared by all networks, and one advert screen may be open among them.
 */
#include "platform/services/local/LocalAdNetwork.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/local/TestAdvertScreen.h"

#include <algorithm>
#include <cmath>

namespace {

// Handles are unique over the whole run, across networks, so a stale one never finds an advert.
AdHandle nextHandle = 1;

constexpr int maxOffers = 4;

// One switch for all local networks. While it is false, due loads end in "No fill" without drawing
// a random number.
bool fillingOn = true; // as many as the offerwall screen has rows for

std::string key(const std::string& network, const char* field) {
    return "adverts/networks/" + network + "/" + field;
}

// Reads a number and keeps it within lo..hi. A missing path gives the fallback silently; a value
// outside is logged and moved to the nearer end, so a fillRate of 1.5 becomes 1. The negated test
// catches NaN too, which clamp would pass through, so NaN gets the fallback instead.
double number(const std::string& path, double fallback, double lo, double hi) {
    if (!ServicesConfig::has(path)) return fallback;
    double v = ServicesConfig::getNumber(path, fallback);
    if (!(v >= lo && v <= hi)) {
        double kept = std::isnan(v) ? fallback : std::clamp(v, lo, hi);
        Log::error(cat(ServicesConfig::source(), ": /", path, ": ", v, " is outside ", lo, "..", hi,
                       "; using ", kept));
        return kept;
    }
    return v;
}

bool flag(const std::string& path, bool fallback) {
    return ServicesConfig::has(path) ? ServicesConfig::getBool(path, fallback) : fallback;
}

// f comes in holding the defaults and is a copy, so a field missing from the configuration keeps
// its default.
LocalAdSettings::Format formatFrom(const std::string& network, const char* format,
                                   LocalAdSettings::Format f) {
    std::string base = "adverts/networks/" + network + "/" + format + "/";
    f.fillRate = number(base + "fillRate", f.fillRate, 0, 1);
    f.loadSeconds = number(base + "loadSeconds", f.loadSeconds, 0, 600);
    f.failLoads = int(number(base + "failLoads", f.failLoads, 0, 1000000));
    return f;
}

// Written out instead of using std::hash, whose result may differ between libraries; the seeds
// made from it have to be the same everywhere.
uint32_t nameHash(const std::string& s) {
    uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

} // namespace

LocalAdSettings LocalAdSettings::fromConfig(const std::string& name) {
    LocalAdSettings s;
    s.name = name;
    s.interstitial = formatFrom(name, "interstitial", s.interstitial);
    s.rewarded = formatFrom(name, "rewarded", s.rewarded);
    s.requiresInit = flag(key(name, "requiresInit"), s.requiresInit);
    s.autoReload = flag(key(name, "autoReload"), s.autoReload);
    s.closeAfterSeconds = number(key(name, "closeAfterSeconds"), s.closeAfterSeconds, 0, 120);
    s.videoSeconds = number(key(name, "videoSeconds"), s.videoSeconds, 0, 600);
    if (ServicesConfig::has(key(name, "reward/name")))
        s.rewardName = ServicesConfig::getString(key(name, "reward/name"), s.rewardName);
    s.rewardAmount = int(number(key(name, "reward/amount"), s.rewardAmount, 0, 1000000));
    s.offerwallAvailable = flag(key(name, "offerwall/available"), s.offerwallAvailable);
    // Mixing in the name gives networks with the same configured seed different random sequences.
    // The upper limit is the largest 32-bit value, so the cast cannot overflow.
    s.seed = uint32_t(number(key(name, "seed"), s.seed, 0, 4294967295.0)) ^ nameHash(name);

    std::string offersPath = key(name, "offerwall/offers");
    if (ServicesConfig::has(offersPath)) {
        JsonValue offers = JsonValue::parse(ServicesConfig::getJson(offersPath));
        if (!offers.isArray())
            Log::error(cat(ServicesConfig::source(), ": /", offersPath, ": expected a list of offers, found ",
                           offers.dump()));
        for (size_t i = 0; i < offers.size(); ++i) {
            JsonValue o = offers[i];
            // A missing credits value reads as -1, so the range test below refuses it together
            // with a negative one. The upper limit also makes the later narrowing to int lossless.
            int64_t credits = o["credits"].asInt(-1);
            if (!o["title"].isString() || credits < 0 || credits > 1000000) {
                Log::error(cat(ServicesConfig::source(), ": /", offersPath, o.path(),
                               ": an offer needs a \"title\" text and \"credits\" from 0 to 1000000, found ",
                               o.dump(), "; skipped"));
                continue;
            }
            // Counts accepted offers, not list positions: with one bad entry among five, the four
            // good ones are all kept. The error is logged when a fifth good offer turns up, and
            // reading stops there.
            if (int(s.offers.size()) == maxOffers) {
                Log::error(cat(ServicesConfig::source(), ": /", offersPath, ": only the first ", maxOffers,
                               " offers are shown"));
                break;
            }
            s.offers.push_back({o["title"].asString(), int(credits)});
        }
    }
    return s;
}

// The parameter has been moved from by the time the other members are set, so they read settings_,
// which must stay declared before them.
LocalAdNetwork::LocalAdNetwork(LocalAdSettings settings)
    : settings_(std::move(settings)), random_(settings_.seed), autoReload_(settings_.autoReload) {}

LocalAdNetwork::~LocalAdNetwork() {
    closeScreenObject();
}

void LocalAdNetwork::setUserId(const std::string& id) {
    userId_ = id;
    Log::info(cat(name(), ": user id set"));
}

void LocalAdNetwork::setConsent(AdConsent consent) {
    consent_ = consent;
    Log::info(cat(name(), ": consent ", int(consent)));
}

// The formats are started one by one, but there is one key for all: the last one given is kept. An
// empty key leaves an earlier start as it was.
void LocalAdNetwork::initialise(const std::string& appKey, AdFormat format) {
    if (appKey.empty()) {
        Log::error(cat(name(), ": initialise ", toString(format), " without an app key; not started"));
        return;
    }
    appKey_ = appKey;
    started_.insert(format);
    Log::info(cat(name(), ": ", toString(format), " started"));
}

// Only a missing key makes the result false; formats not started yet are just logged. A network
// that needs no initialising passes.
bool LocalAdNetwork::validateIntegration() {
    bool ok = true;
    if (settings_.requiresInit) {
        // Checked before initialise() as well, where no key is given yet: that is the usual
        // order, so it is reported, not an error.
        if (appKey_.empty()) {
            Log::info(cat(name(), ": integration: no app key given yet"));
            ok = false;
        }
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Offerwall})
            Log::info(cat(name(), ": integration: ", toString(f),
                          started_.count(f) ? " started" : " not started yet"));
    }
    Log::info(cat(name(), ": integration ", ok ? "valid" : "incomplete", ", user id ",
                  userId_.empty() ? "not set" : "set", ", consent ", int(consent_)));
    return ok;
}

// Registers the advert without loading it; a load() has to follow before show() can work.
AdHandle LocalAdNetwork::create(AdFormat format, const std::string& unit) {
    AdHandle h = nextHandle++;
    Advert a;
    a.format = format;
    a.unit = unit;
    adverts_[h] = a;
    return h;
}

void LocalAdNetwork::destroy(AdHandle handle) {
    auto it = adverts_.find(handle);
    if (it == adverts_.end()) return;
    // An advert destroyed while on screen takes its screen with it and sends no Closed notice.
    // With showing_ cleared, late calls carrying that screen's serial are ignored.
    if (showing_ && showing_->handle == handle) {
        showing_.reset();
        closeScreenObject();
    }
    adverts_.erase(it);
}

// Everything except Rewarded gets the interstitial settings. The offerwall does not come here, as
// load() returns early for it.
const LocalAdSettings::Format& LocalAdNetwork::formatSettings(AdFormat format) const {
    return format == AdFormat::Rewarded ? settings_.rewarded : settings_.interstitial;
}

AdNotice LocalAdNetwork::notice(AdEvent event, AdHandle handle, const Advert& advert) const {
    AdNotice n;
    n.event = event;
    n.format = advert.format;
    n.handle = handle;
    n.unit = advert.unit;
    return n;
}

void LocalAdNetwork::load(AdHandle handle) {
    auto it = adverts_.find(handle);
    if (it == adverts_.end()) {
        Log::error(cat(name(), ": load of an unknown advert ", handle, "; ignored"));
        return;
    }
    Advert& a = it->second;
    // An advert that is loading, loaded or on screen is left alone without a notice, so a second
    // load() neither restarts the wait nor counts as another load.
    if (a.state != Advert::State::Empty) return;
    if (a.format == AdFormat::Offerwall) return;
    if (settings_.requiresInit && !started_.count(a.format)) {
        AdNotice n = notice(AdEvent::LoadFailed, handle, a);
        n.message = cat(toString(a.format), " is not initialised");
        notify(std::move(n));
        return;
    }
    if (a.unit.empty()) {
        AdNotice n = notice(AdEvent::LoadFailed, handle, a);
        n.message = "no ad unit id";
        notify(std::move(n));
        return;
    }
    // Counted per format across all adverts of this network, after the checks above, so loads
    // refused there do not use up failLoads.
    a.loadNumber = ++loadsStarted_[a.format];
    a.state = Advert::State::Loading;
    // Due by clock_, not by real time, so even a loadSeconds of 0 waits for the next advance().
    a.readyAt = clock_ + formatSettings(a.format).loadSeconds;
}

bool LocalAdNetwork::isLoaded(AdHandle handle) const {
    auto it = adverts_.find(handle);
    return it != adverts_.end() && it->second.state == Advert::State::Loaded;
}

int LocalAdNetwork::loadsStarted(AdFormat format) const {
    auto it = loadsStarted_.find(format);
    return it == loadsStarted_.end() ? 0 : it->second;
}

bool LocalAdNetwork::fills(const LocalAdSettings::Format& f) {
    // 24 random bits in [0, 1): the same on every standard library.
    double roll = double(random_() >> 8) / 16777216.0;
    // The largest roll is 16777215/16777216, just below 1, so a fillRate of 1 fills each time and
    // 0 never does.
    return roll < f.fillRate;
}

void LocalAdNetwork::finishLoad(AdHandle handle, Advert& a) {
    const LocalAdSettings::Format& f = formatSettings(a.format);
    // With failLoads at 2, the first two loads of the format fail and the third goes on to the
    // fill test.
    if (a.loadNumber <= f.failLoads) {
        a.state = Advert::State::Empty;
        AdNotice n = notice(AdEvent::LoadFailed, handle, a);
        n.message = "Network error (simulated)";
        notify(std::move(n));
        return;
    }
    // fills() is skipped while filling is off, so the random sequence resumes where it stopped
    // once filling is back on.
    if (!fillingOn || !fills(f)) {
        a.state = Advert::State::Empty;
        AdNotice n = notice(AdEvent::LoadFailed, handle, a);
        n.message = "No fill";
        notify(std::move(n));
        return;
    }
    a.state = Advert::State::Loaded;
    notify(notice(AdEvent::Loaded, handle, a));
}

// Switching off also empties adverts already loaded, in all local networks; one on screen stays
// open. Switching on starts no loads.
void LocalAdNetwork::setFilling(bool on) {
    fillingOn = on;
    if (!on) AdNetworks::eachLocal([](LocalAdNetwork& n) { n.dropLoaded(); });
}

// Sends no notice: the game finds out when isLoaded() turns false or show() fails.
void LocalAdNetwork::dropLoaded() {
    for (auto& [h, a] : adverts_)
        if (a.state == Advert::State::Loaded) a.state = Advert::State::Empty;
}

bool LocalAdNetwork::filling() {
    return fillingOn;
}

void LocalAdNetwork::advance(double seconds) {
    // The negated test refuses NaN as well as zero and negative steps, any of which would spoil a
    // clock that must only move forward.
    if (paused_ || !(seconds > 0)) return;
    clock_ += seconds;
    // Due loads finish in the order they were asked for.
    std::vector<std::pair<double, AdHandle>> due;
    // The small margin absorbs rounding: ten steps of 0.1 add up to slightly less than 1, and a
    // one-second load would otherwise finish a step late.
    for (auto& [h, a] : adverts_)
        if (a.state == Advert::State::Loading && a.readyAt <= clock_ + 1e-9) due.emplace_back(a.readyAt, h);
    // Sorts by due time, then by handle for equal times. The order matters beyond the notices,
    // because each fill test takes the next random number.
    std::sort(due.begin(), due.end());
    for (auto& [at, h] : due) {
        // Looked up again by handle instead of keeping a pointer, so an advert that has gone since
        // the list was made is skipped.
        auto it = adverts_.find(h);
        if (it != adverts_.end()) finishLoad(h, it->second);
    }
}

// Builds the screen's content from the settings and records the show in showing_. If no screen can
// be opened it returns false and leaves showing_ and screen_ untouched; just a serial is used up.
bool LocalAdNetwork::openScreen(AdFormat format, AdHandle handle, const std::string& placement) {
    static uint64_t nextSerial = 1;
    TestAdvertContent c;
    c.network = name();
    c.serial = nextSerial++;
    c.kind = format == AdFormat::Rewarded    ? TestAdvertContent::Kind::RewardedVideo
             : format == AdFormat::Offerwall ? TestAdvertContent::Kind::Offerwall
                                             : TestAdvertContent::Kind::Interstitial;
    c.seconds = format == AdFormat::Rewarded ? settings_.videoSeconds : settings_.closeAfterSeconds;
    c.rewardName = settings_.rewardName;
    c.rewardAmount = settings_.rewardAmount;
    for (const auto& o : settings_.offers)
        c.offers.push_back({o.title, o.credits});
    GameObject* root = TestAdvertScreen::open(c);
    if (!root) return false;
    screen_ = root;
    showing_ = std::make_unique<Showing>();
    showing_->serial = c.serial;
    showing_->handle = handle;
    showing_->format = format;
    showing_->placement = placement;
    return true;
}

void LocalAdNetwork::closeScreenObject() {
    if (GameObject* g = screen_.get()) {
        // Out of sight and out of touch this frame; gone at the end of it.
        g->setActive(false);
        // The destructor comes through here too, possibly after the engine has gone, and Destroy
        // is then left out.
        if (Engine::exists()) Destroy(g);
    }
    screen_.reset();
}

// One full-screen advert at a time, whichever network shows it.
bool LocalAdNetwork::screenTaken() {
    bool taken = false;
    AdNetworks::eachLocal([&](LocalAdNetwork& n) { taken = taken || n.showing_ != nullptr; });
    return taken;
}

// An unknown handle gives false without a notice; other failures send ShowFailed with the reason.
// An advert refused because the screen is taken stays loaded and can be shown later.
bool LocalAdNetwork::show(AdHandle handle) {
    auto it = adverts_.find(handle);
    if (it == adverts_.end()) return false;
    Advert& a = it->second;
    // The order of the tests matters: openScreen really opens the screen, so it has to come last,
    // once nothing else stands in the way.
    const char* why = nullptr;
    if (a.state != Advert::State::Loaded)
        why = "no advert loaded";
    else if (screenTaken())
        why = "another advert is on screen";
    else if (!openScreen(a.format, handle, a.unit))
        why = "no screen to show it on";
    if (why) {
        AdNotice n = notice(AdEvent::ShowFailed, handle, a);
        n.message = why;
        notify(std::move(n));
        return false;
    }
    a.state = Advert::State::Showing;
    notify(notice(AdEvent::Opened, handle, a));
    if (a.format == AdFormat::Rewarded) notify(notice(AdEvent::Started, handle, a));
    return true;
}

// Sends the reward once per show, when the video ends and not when the screen closes. The rewarded
// flag stops a repeated call from paying again, and an advert closed early gets no Rewarded
// notice.
void LocalAdNetwork::videoFinished(uint64_t showSerial) {
    if (!showing_ || showing_->serial != showSerial || showing_->format != AdFormat::Rewarded ||
        showing_->rewarded)
        return;
    showing_->rewarded = true;
    auto it = adverts_.find(showing_->handle);
    if (it == adverts_.end()) return;
    AdNotice n = notice(AdEvent::Rewarded, showing_->handle, it->second);
    n.rewardName = settings_.rewardName;
    n.rewardAmount = settings_.rewardAmount;
    notify(std::move(n));
}

void LocalAdNetwork::screenClosed(uint64_t showSerial) {
    if (!showing_ || showing_->serial != showSerial) return;
    // Copied because the reset below deletes the original. Clearing showing_ before the notices
    // frees the screen, so another advert can be shown in response, and a second close with the
    // same serial does nothing.
    Showing was = *showing_;
    showing_.reset();
    closeScreenObject();
    if (was.format == AdFormat::Offerwall) {
        AdNotice n;
        n.event = AdEvent::OfferwallClosed;
        n.format = AdFormat::Offerwall;
        n.unit = was.placement;
        notify(std::move(n));
        // Earned credits are reported as the wall closes, as the network does with client-side callbacks.
        requestOfferwallCredits();
        return;
    }
    auto it = adverts_.find(was.handle);
    if (it == adverts_.end()) return;
    // A load is good for one showing. The state has to be Empty before the reload below, or load()
    // would ignore the call.
    it->second.state = Advert::State::Empty;
    notify(notice(AdEvent::Closed, was.handle, it->second));
    if (autoReload_) load(was.handle);
}

bool LocalAdNetwork::isOfferwallAvailable() const {
    return settings_.offerwallAvailable && (!settings_.requiresInit || started_.count(AdFormat::Offerwall));
}

// The offerwall has no Advert behind it, so it needs no load and is opened with handle 0, which
// create() does not give out at its start of 1. Success and failure alike send one notice with the
// placement as its unit.
void LocalAdNetwork::showOfferwall(const std::string& placement) {
    const char* why = nullptr;
    if (!isOfferwallAvailable())
        why = "the offerwall is not available";
    else if (screenTaken())
        why = "another advert is on screen";
    else if (!openScreen(AdFormat::Offerwall, 0, placement))
        why = "no screen to show it on";
    AdNotice n;
    n.format = AdFormat::Offerwall;
    n.unit = placement;
    if (why) {
        n.event = AdEvent::ShowFailed;
        n.message = why;
    } else {
        n.event = AdEvent::OfferwallOpened;
    }
    notify(std::move(n));
}

void LocalAdNetwork::offerCompleted(uint64_t showSerial, int offerIndex) {
    if (!showing_ || showing_->serial != showSerial || showing_->format != AdFormat::Offerwall) return;
    if (offerIndex < 0 || offerIndex >= int(settings_.offers.size())) return;
    int credits = settings_.offers[size_t(offerIndex)].credits;
    // Bounded by the offer list's own caps; never wraps.
    pendingCredits_ = int(std::min<int64_t>(int64_t(pendingCredits_) + credits, 1000000000));
    totalCredits_ = int(std::min<int64_t>(int64_t(totalCredits_) + credits, 1000000000));
}

// Reports what was earned since the last report, and nothing if that is zero. Offers of 100 and
// 250 give credits 350 and total 350; a later offer of 50 gives credits 50 and total 400.
void LocalAdNetwork::requestOfferwallCredits() {
    if (pendingCredits_ <= 0) return;
    AdNotice n;
    n.event = AdEvent::OfferwallCredits;
    n.format = AdFormat::Offerwall;
    n.data["credits"] = std::to_string(pendingCredits_);
    n.data["totalCredits"] = std::to_string(totalCredits_);
    n.data["totalCreditsFlag"] = "false";
    // Cleared before the notice goes out, so a request made in response to it cannot report the
    // same credits twice.
    pendingCredits_ = 0;
    notify(std::move(n));
}
