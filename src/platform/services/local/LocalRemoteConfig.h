#pragma once
// The local remote-configuration back end. The published values are one JSON object of keys and
// values, read from a file or an http(s) address; strings are taken as they are, other values
// as their JSON text. Fetched and activated values are kept in a SQLite file in the data folder
// (remote-config.sqlite), so a fetch of one run is activated at the start of the next.
//
// config/services.json, "remoteConfig":
//   "source": "remote-config.json"       a file (relative names start in the config folder) or an http(s)
//   address "dependencyStatus": "Available"      what the dependency check reports "failFetches": false every
//   fetch fails, as without a network "timeoutSeconds": 10, "maxBytes": 1048576   limits of a fetch over http

#include "platform/services/RemoteConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct LocalRemoteConfigSettings {
    std::string source;
    std::string configDir; // where a relative source is looked for
    std::string storeFile; // "": nothing is kept beyond this object's life
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    bool failFetches = false;
    double timeoutSeconds = 10;
    size_t maxBytes = 1024 * 1024;

    /// The "remoteConfig" section, with the store in `dataDir` ("" keeps values in memory).
    static LocalRemoteConfigSettings fromConfig(const std::string& dataDir);
};

class LocalRemoteConfig : public RemoteConfig {
public:
    explicit LocalRemoteConfig(LocalRemoteConfigSettings settings);
    ~LocalRemoteConfig() override;

    void checkDependencies(DependencyDone done) override;
    void setDefaults(const std::map<std::string, std::string>& defaults) override { defaults_ = defaults; }
    void setDeveloperMode(bool on) override { developerMode_ = on; }
    bool activateFetched() override;
    void fetch(double cacheExpirationSeconds, FetchDone done) override;
    RemoteValue getValue(const std::string& key) const override;

    /// Parses published values; false with `error` (naming `source`, line and column) when the text
    /// is not one JSON object.
    static bool parseValues(const std::string& text, const std::string& source,
                            std::map<std::string, std::string>& out, std::string& error);

    bool developerMode() const { return developerMode_; }
    /// Values fetched and waiting for activation.
    bool hasPendingFetch() const { return pending_; }
    const std::map<std::string, std::string>& activeValues() const { return active_; }
    const std::map<std::string, std::string>& fetchedValues() const { return fetched_; }

private:
    void finishFetch(const std::string& text, const std::string& source, const FetchDone& done);
    void storeFetched(int64_t fetchedAt);
    void storeActivated();

    LocalRemoteConfigSettings settings_;
    std::map<std::string, std::string> defaults_, active_, fetched_;
    int64_t fetchedAt_ = 0; // unix seconds of the last successful fetch; 0 none
    bool hasFetched_ = false;
    bool pending_ = false;
    bool developerMode_ = false;
    struct Store;
    std::unique_ptr<Store> store_;
    std::shared_ptr<bool> alive_; // read by answers still in the queue when this object goes
    uint64_t httpRequest_ = 0;
};
