#pragma once
// Remote configuration: named values the studio can change without a new build. The game
// registers defaults, fetches (values fetched within the cache lifetime are not fetched again),
// and activates: only activated values are read, so what a fetch brings is seen after the next
// activation, which the game does as it starts. Reads fall back to the defaults, then to empty.
//
// Completion callbacks run on the main thread in a later frame (MainThreadQueue), never inside
// the call. The game calls RemoteConfig::current(); the local back end (LocalRemoteConfig.h)
// answers unless another is set with use().

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

enum class RemoteFetchStatus { Success, Failure, Cancelled };

/// The outcome of the service's dependency check; Available lets it run.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther
};

const char* toString(RemoteFetchStatus status);
const char* toString(DependencyStatus status);
/// The status for a name as toString gives it; UnavailableOther for an unknown name.
DependencyStatus dependencyStatusFromName(const std::string& name);

enum class RemoteValueSource { Static, Default, Remote }; // none, a registered default, activated

struct RemoteValue {
    std::string text;
    RemoteValueSource source = RemoteValueSource::Static;
};

class RemoteConfig {
public:
    using FetchDone = std::function<void(RemoteFetchStatus status, const std::string& error)>;
    using DependencyDone = std::function<void(DependencyStatus status)>;

    virtual ~RemoteConfig() = default;

    /// Checks that the service can run on this device.
    virtual void checkDependencies(DependencyDone done) = 0;
    /// Values read when a key has no activated value. Replaces the defaults registered before.
    virtual void setDefaults(const std::map<std::string, std::string>& defaults) = 0;
    /// Developer mode lifts the service's limit on how often it may be fetched.
    virtual void setDeveloperMode(bool on) = 0;
    /// Makes the last fetched values the active ones; false when nothing new had been fetched.
    virtual bool activateFetched() = 0;
    /// Fetches the published values unless a fetch younger than `cacheExpirationSeconds` is kept;
    /// 0 always fetches. Fetched values are stored, not activated.
    virtual void fetch(double cacheExpirationSeconds, FetchDone done) = 0;
    /// The activated value of key, else its default, else "" (Static).
    virtual RemoteValue getValue(const std::string& key) const = 0;

    std::string getString(const std::string& key) const { return getValue(key).text; }
    /// "1", "true", "t", "yes", "y", "on" are true, "0", "false", "f", "no", "n", "off" and "" false
    /// (any case); anything else reads false with an error line naming the key and the value.
    bool getBoolean(const std::string& key) const;
    /// The value as a boolean when it is one of the words getBoolean knows (not ""); else nullopt.
    std::optional<bool> booleanValue(const std::string& key) const;
    /// A decimal number; 0 with an error line when the value is not one.
    double getDouble(const std::string& key) const;
    /// A decimal integer; 0 with an error line when the value is not one.
    int64_t getLong(const std::string& key) const;

    /// The back end in use.
    static RemoteConfig& current();
    /// Makes `config` the back end (not owned; it must outlive its use); nullptr goes back to local.
    static void use(RemoteConfig* config);
};
