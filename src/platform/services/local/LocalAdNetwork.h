#pragma once
// An advert network that runs on this machine, for desktop play and tests. Loading takes the
// configured time, fills at the configured rate and fails the configured number of first loads;
// a shown advert is a full-screen test advert drawn over the game (TestAdvertScreen) with the
// network's name, a countdown and a close button. A rewarded video grants its reward only when
// it has played to the end; closing it early gives nothing. The offerwall screen lists offers whose
// completion earns credits, reported when the wall closes or when credits are asked for.
//
// config/services.json, "adverts/networks/<name>":
//   "interstitial": {"fillRate": 0.9, "loadSeconds": 1.5, "failLoads": 0},
//   "rewarded": {...}, "requiresInit": false, "autoReload": false,
//   "closeAfterSeconds": 3, "videoSeconds": 15, "reward": {"name": "Revive", "amount": 1},
//   "offerwall": {"available": true, "offers": [{"title": "...", "credits": 50}]}, "seed": 1

#include "platform/core/Object.h"
#include "platform/services/AdNetwork.h"

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

class GameObject;

struct LocalAdSettings {
    struct Format {
        double fillRate = 1;    // 0..1: share of loads that find an advert
        double loadSeconds = 1; // real seconds from load() to Loaded / LoadFailed
        int failLoads = 0;      // the first this many loads fail as a network error
    };
    struct Offer {
        std::string title;
        int credits = 0;
    };
    std::string name;
    Format interstitial, rewarded;
    bool requiresInit = false;    // loads fail until initialise() has started the format
    bool autoReload = false;      // the network's own default; setAutoReload changes it
    double closeAfterSeconds = 3; // an interstitial's close button appears after this long
    double videoSeconds = 15;     // length of a rewarded video
    std::string rewardName = "Reward";
    int rewardAmount = 1;
    bool offerwallAvailable = false;
    std::vector<Offer> offers;
    uint32_t seed = 1; // fill decisions replay for the same seed

    /// The settings under "adverts/networks/<name>"; values that are missing keep these defaults
    /// (logged when present but of the wrong type).
    static LocalAdSettings fromConfig(const std::string& name);
};

class LocalAdNetwork : public AdNetwork {
public:
    explicit LocalAdNetwork(LocalAdSettings settings);
    ~LocalAdNetwork() override;

    const std::string& name() const override { return settings_.name; }
    void setUserId(const std::string& id) override;
    void setConsent(AdConsent consent) override;
    void initialise(const std::string& appKey, AdFormat format) override;
    bool validateIntegration() override;
    void setAutoReload(bool on) override { autoReload_ = on; }
    void setPaused(bool paused) override { paused_ = paused; }

    AdHandle create(AdFormat format, const std::string& unit) override;
    void destroy(AdHandle handle) override;
    void load(AdHandle handle) override;
    bool isLoaded(AdHandle handle) const override;
    bool show(AdHandle handle) override;

    bool isOfferwallAvailable() const override;
    void showOfferwall(const std::string& placement) override;
    void requestOfferwallCredits() override;

    /// Moves the clock on by real seconds; due loads finish (not while paused).
    void advance(double seconds);
    /// Off: no local network finds an advert, as without a connection; adverts already loaded
    /// are dropped. Scenarios that are not about adverts turn them off ("adverts off").
    static void setFilling(bool on);
    static bool filling();

    // What the test screen reports, and what tests look at.
    /// The rewarded video on screen has played to the end.
    void videoFinished(uint64_t showSerial);
    /// The screen closed (its close button, or the back key).
    void screenClosed(uint64_t showSerial);
    /// An offer on the offerwall screen was completed.
    void offerCompleted(uint64_t showSerial, int offerIndex);
    /// The advert (or offerwall) on screen, 0 when none.
    uint64_t showingSerial() const { return showing_ ? showing_->serial : 0; }
    int pendingCredits() const { return pendingCredits_; }
    int loadsStarted(AdFormat format) const;
    const LocalAdSettings& settings() const { return settings_; }
    const std::string& userId() const { return userId_; }
    AdConsent consent() const { return consent_; }
    bool autoReload() const { return autoReload_; }
    bool initialised(AdFormat format) const { return started_.count(format) > 0; }

private:
    struct Advert {
        AdFormat format = AdFormat::Interstitial;
        std::string unit;
        enum class State { Empty, Loading, Loaded, Showing } state = State::Empty;
        double readyAt = 0; // clock time at which a load finishes
        int loadNumber = 0; // this load's place among the format's loads, from 1
    };
    struct Showing {
        uint64_t serial = 0;
        AdHandle handle = 0; // 0: the offerwall
        AdFormat format = AdFormat::Interstitial;
        bool rewarded = false;
        std::string placement;
    };

    void dropLoaded();
    static bool screenTaken();
    bool openScreen(AdFormat format, AdHandle handle, const std::string& placement);
    void closeScreenObject();
    bool fills(const LocalAdSettings::Format& f);
    void finishLoad(AdHandle handle, Advert& advert);
    const LocalAdSettings::Format& formatSettings(AdFormat format) const;
    AdNotice notice(AdEvent event, AdHandle handle, const Advert& advert) const;

    LocalAdSettings settings_;
    std::map<AdHandle, Advert> adverts_;
    std::set<AdFormat> started_;
    std::map<AdFormat, int> loadsStarted_;
    std::mt19937 random_;
    double clock_ = 0;
    bool autoReload_ = false;
    bool paused_ = false;
    AdConsent consent_ = AdConsent::Undecided;
    std::string userId_, appKey_;
    std::unique_ptr<Showing> showing_;
    Ref<GameObject> screen_; // the test screen's root while one is up
    int pendingCredits_ = 0, totalCredits_ = 0;
};
