#pragma once
// Loads the remote configuration: activates what the last run fetched, registers the defaults,
// fetches for the next run, and on a successful fetch reads the values into AppDetails and sets
// up the cross promotion. Values fetched now take effect at the next start.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/RemoteConfig.h"

#include <map>
#include <string>

class FirebaseManager : public Component {
public:
    static inline Ref<FirebaseManager> Instance;
    bool isFirebaseReady = false; // the dependency check passed
    bool isgooglesignin = false;
    std::string webClientId = "<your client id here>";

    void awake() override;
    void start() override;

    /// The defaults registered with the service, by key.
    static std::map<std::string, std::string> defaults();

private:
    void fetched(RemoteFetchStatus status, const std::string& error);
    static void logValues();
};
