#include "platform/services/AdNetwork.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/core/ScenarioCommands.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/services/local/LocalAdNetwork.h"

#include <SDL.h>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

struct AdNetwork::Listeners {
    std::vector<std::pair<int, Listener>> entries;
    int nextId = 1;
};

namespace {

struct Registry {
    std::map<std::string, AdNetwork*> chosen;
    std::map<std::string, std::unique_ptr<LocalAdNetwork>> local;
};

Registry& registry() {
    static Registry r; // main thread only
    return r;
}

struct PauseListeners {
    std::vector<std::pair<int, AppLifecycle::PauseListener>> entries;
    int nextId = 1;
};

PauseListeners& pauseListeners() {
    static PauseListeners p;
    return p;
}

// SDL may call watchers on the thread that raised the event (Android's activity thread), so the
// news is handed to the main thread.
int watchLifecycle(void*, SDL_Event* event) {
    if (event->type == SDL_APP_WILLENTERBACKGROUND)
        MainThreadQueue::post([] { AppLifecycle::notifyPause(true); });
    else if (event->type == SDL_APP_DIDENTERFOREGROUND)
        MainThreadQueue::post([] { AppLifecycle::notifyPause(false); });
    return 0;
}

// Local networks' loads take real time: their clocks follow the unscaled frame time, so adverts
// load while the game is paused, as on a phone.
class AdvertClock : public EngineSystem {
public:
    explicit AdvertClock(Engine& engine) : engine_(engine) {}
    void beginFrame() override { AdNetworks::advance(engine_.unscaledDeltaTime()); }

private:
    Engine& engine_;
};

[[maybe_unused]] const bool installed = registerModule("adverts", Phase::Services, [](Engine& engine, const AppConfig&) {
    // A new run: the local networks start empty, configured from the file read at order 0.
    AdNetworks::resetLocal();
    engine.addSystem(std::make_unique<AdvertClock>(engine));
    static bool watching = false;
    if (!watching) {
        SDL_AddEventWatch(watchLifecycle, nullptr);
        watching = true;
    }
});

// "adverts off" for scenarios that are not about adverts: no network fills, so every interstitial
// request runs its continuation at once and no test advert covers the game.
[[maybe_unused]] const bool commandAdded = ScenarioCommands::add("adverts", [](ScenarioContext& ctx) {
    if (ctx.args().size() != 1 || (ctx.args()[0] != "off" && ctx.args()[0] != "on"))
        return ctx.fail("expects: adverts off|on");
    LocalAdNetwork::setFilling(ctx.args()[0] == "on");
    Log::info(cat("adverts ", ctx.args()[0]));
});

} // namespace

const char* toString(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded video";
    case AdFormat::Offerwall:
        return "offerwall";
    }
    return "?";
}

const char* toString(AdEvent event) {
    switch (event) {
    case AdEvent::Loaded:
        return "loaded";
    case AdEvent::LoadFailed:
        return "load failed";
    case AdEvent::Opened:
        return "opened";
    case AdEvent::Started:
        return "started";
    case AdEvent::Rewarded:
        return "rewarded";
    case AdEvent::Closed:
        return "closed";
    case AdEvent::ShowFailed:
        return "show failed";
    case AdEvent::LeftApp:
        return "left the app";
    case AdEvent::OfferwallOpened:
        return "offerwall opened";
    case AdEvent::OfferwallClosed:
        return "offerwall closed";
    case AdEvent::OfferwallCredits:
        return "offerwall credits";
    }
    return "?";
}

AdNetwork::AdNetwork() : listeners_(std::make_shared<Listeners>()) {}

AdNetwork::~AdNetwork() = default;

int AdNetwork::addListener(Listener listener) {
    int id = listeners_->nextId++;
    listeners_->entries.emplace_back(id, std::move(listener));
    return id;
}

void AdNetwork::removeListener(int id) {
    auto& e = listeners_->entries;
    e.erase(std::remove_if(e.begin(), e.end(), [id](const auto& p) { return p.first == id; }), e.end());
}

void AdNetwork::notify(AdNotice notice) {
    std::weak_ptr<Listeners> weak = listeners_;
    MainThreadQueue::post([weak, notice = std::move(notice)] {
        auto listeners = weak.lock();
        if (!listeners) return; // the network is gone, and its listeners with it
        // A listener may add or remove listeners: walk a copy, skipping any removed meanwhile.
        std::vector<std::pair<int, Listener>> now = listeners->entries;
        for (auto& [id, fn] : now) {
            bool still = std::any_of(listeners->entries.begin(), listeners->entries.end(),
                                     [id = id](const auto& p) { return p.first == id; });
            if (still) fn(notice);
        }
    });
}

AdNetwork& AdNetworks::get(const std::string& name) {
    auto it = registry().chosen.find(name);
    if (it != registry().chosen.end() && it->second) return *it->second;
    return local(name);
}

void AdNetworks::use(const std::string& name, AdNetwork* network) {
    if (network)
        registry().chosen[name] = network;
    else
        registry().chosen.erase(name);
}

LocalAdNetwork& AdNetworks::local(const std::string& name) {
    auto& slot = registry().local[name];
    if (!slot) slot = std::make_unique<LocalAdNetwork>(LocalAdSettings::fromConfig(name));
    return *slot;
}

LocalAdNetwork* AdNetworks::findLocal(const std::string& name) {
    auto it = registry().local.find(name);
    return it == registry().local.end() ? nullptr : it->second.get();
}

void AdNetworks::resetLocal() {
    registry().local.clear();
    LocalAdNetwork::setFilling(true);
}

void AdNetworks::eachLocal(const std::function<void(LocalAdNetwork&)>& f) {
    for (auto& [name, network] : registry().local)
        f(*network);
}

void AdNetworks::advance(double seconds) {
    for (auto& [name, network] : registry().local)
        network->advance(seconds);
}

int AppLifecycle::addPauseListener(PauseListener listener) {
    int id = pauseListeners().nextId++;
    pauseListeners().entries.emplace_back(id, std::move(listener));
    return id;
}

void AppLifecycle::removePauseListener(int id) {
    auto& e = pauseListeners().entries;
    e.erase(std::remove_if(e.begin(), e.end(), [id](const auto& p) { return p.first == id; }), e.end());
}

void AppLifecycle::notifyPause(bool paused) {
    auto now = pauseListeners().entries;
    for (auto& [id, fn] : now)
        fn(paused);
}
