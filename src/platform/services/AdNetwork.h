#pragma once
// Advert networks as the game sees them: interstitials and rewarded videos held as adverts
// (handles) that load, show and close, and an offerwall whose completed offers become credits.
// Every notice (loaded, failed, opened, rewarded, closed, credits) reaches the listeners on the
// main thread, through MainThreadQueue, and never inside the call that caused it.
//
// The game asks AdNetworks::get("AdMob"), "ironSource" or "Chartboost". Without a network set by
// use(), a local one configured from config/services.json answers (LocalAdNetwork.h).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class AdFormat { Interstitial, Rewarded, Offerwall };

enum class AdEvent {
    Loaded,
    LoadFailed,
    Opened,   // the advert is on screen
    Started,  // a rewarded video began playing
    Rewarded, // a rewarded video was watched to the end
    Closed,
    ShowFailed,
    LeftApp, // the player followed the advert out of the game
    OfferwallOpened,
    OfferwallClosed,
    OfferwallCredits,
};

/// Personal-data consent as the player gave it; Undecided is the networks' -1.
enum class AdConsent { Undecided = -1, Refused = 0, Given = 1 };

/// One advert of one network; 0 is none. A handle is never reused within a run.
using AdHandle = uint64_t;

struct AdNotice {
    AdEvent event = AdEvent::Loaded;
    AdFormat format = AdFormat::Interstitial;
    AdHandle handle = 0;    // 0 for offerwall notices
    std::string unit;       // unit id, placement or location the advert was made for
    std::string message;    // failures: the network's reason
    std::string rewardName; // Rewarded
    int rewardAmount = 0;
    std::map<std::string, std::string>
        data; // OfferwallCredits: "credits", "totalCredits", "totalCreditsFlag"
};

const char* toString(AdFormat format);
const char* toString(AdEvent event);

class AdNetwork {
public:
    using Listener = std::function<void(const AdNotice&)>;

    AdNetwork();
    virtual ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    virtual const std::string& name() const = 0;

    // Set-up, in the order a network's client library wants it.
    virtual void setUserId(const std::string& id) = 0;
    virtual void setConsent(AdConsent consent) = 0;
    /// Starts one format with the game's app key (networks that need one; others ignore it).
    virtual void initialise(const std::string& appKey, AdFormat format) = 0;
    /// Logs how the network is set up (keys, ids, formats started); false when something is missing.
    virtual bool validateIntegration() = 0;
    /// On: an advert that closes loads its successor by itself.
    virtual void setAutoReload(bool on) = 0;
    /// The app went to the background (true) or came back.
    virtual void setPaused(bool paused) = 0;

    /// A new, empty advert for a unit id (or placement, or location).
    virtual AdHandle create(AdFormat format, const std::string& unit) = 0;
    /// Forgets an advert; it sends no more notices.
    virtual void destroy(AdHandle handle) = 0;
    /// Asks for an advert; Loaded or LoadFailed follows. Ignored while it is loading, loaded or shown.
    virtual void load(AdHandle handle) = 0;
    virtual bool isLoaded(AdHandle handle) const = 0;
    /// Puts a loaded advert on screen (Opened follows); false, with ShowFailed, when it cannot.
    virtual bool show(AdHandle handle) = 0;

    virtual bool isOfferwallAvailable() const = 0;
    virtual void showOfferwall(const std::string& placement) = 0;
    /// Asks for credits earned and not yet reported; OfferwallCredits follows when there are some.
    virtual void requestOfferwallCredits() = 0;

    /// Adds a listener; the id removes it. Listeners run on the main thread.
    int addListener(Listener listener);
    void removeListener(int id);

protected:
    /// Hands a notice to the main thread; the listeners registered when it is drained receive it.
    void notify(AdNotice notice);

private:
    struct Listeners;
    std::shared_ptr<Listeners> listeners_; // shared with queued notices, which may outlive the network
};

class LocalAdNetwork;

class AdNetworks {
public:
    /// The network of that name: the one given to use(), else the local one.
    static AdNetwork& get(const std::string& name);
    /// Makes `network` answer for `name` (not owned; it must outlive its use); nullptr goes back to local.
    static void use(const std::string& name, AdNetwork* network);
    /// The local network of that name, built from the configuration on first use.
    static LocalAdNetwork& local(const std::string& name);
    /// The local network of that name if one has been built; never builds one.
    static LocalAdNetwork* findLocal(const std::string& name);
    /// Drops the local networks and turns filling back on; the next use builds them again from
    /// the configuration (a new run).
    static void resetLocal();
    /// Calls `f` on every local network built so far.
    static void eachLocal(const std::function<void(LocalAdNetwork&)>& f);
    /// Moves the local networks' clocks on (loading takes time); the engine calls it every frame.
    static void advance(double seconds);
};

/// The app going to the background and back, for services that must hear of it.
class AppLifecycle {
public:
    using PauseListener = std::function<void(bool paused)>;
    static int addPauseListener(PauseListener listener);
    static void removePauseListener(int id);
    /// Tells every listener; the engine calls it from the window's background and foreground events.
    static void notifyPause(bool paused);
};
