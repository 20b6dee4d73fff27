#include "services/FirebaseManager.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/reflect/Reflect.h"
#include "services/AppDetails.h"
#include "services/CrossPromotion.h"

REFLECT_COMPONENT(FirebaseManager) {
    t.staticField("Instance", &FirebaseManager::Instance);
    t.field("isFirebaseReady", &FirebaseManager::isFirebaseReady);
    t.field("isgooglesignin", &FirebaseManager::isgooglesignin);
    t.field("webClientId", &FirebaseManager::webClientId);
}

std::map<std::string, std::string> FirebaseManager::defaults() {
    return {
        {"isFreecoinsEnable", "false"},
        {"InterstitialAdNetworkPriority", "1,5,2"},
        {"RewardedNetworkPriority", "1,5,2"},
        {"entry_Ads", "true"},
        {"entry_crosspromotion", AppDetails::entryDefault()},
        {"exit_crosspromotion", AppDetails::exitDefault()},
    };
}

void FirebaseManager::awake() {
    if (FirebaseManager* existing = Instance.get(); existing && existing != this) {
        gameObject()->setActive(false);
        Destroy(gameObject());
        return;
    }
    Instance = this;
    Engine::current().dontDestroyOnLoad(gameObject());
    RemoteConfig& config = RemoteConfig::current();
    // The only activation of the run: what an earlier run fetched is what this run reads.
    config.activateFetched();
    std::map<std::string, std::string> values = defaults();
    config.setDeveloperMode(true);
    config.setDefaults(values);
}

void FirebaseManager::start() {
    if (Instance.get() != this) return;
    Ref<FirebaseManager> self = this;
    // Both at once: a failed check is only logged, and the fetch is tried all the same.
    RemoteConfig::current().checkDependencies([self](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            if (FirebaseManager* f = self.get()) f->isFirebaseReady = true;
        } else {
            Log::error(cat("Could not resolve all Firebase dependencies: ", toString(status)));
        }
    });
    RemoteConfig::current().fetch(0, [self](RemoteFetchStatus status, const std::string& error) {
        if (FirebaseManager* f = self.get()) f->fetched(status, error);
    });
}

namespace {

// A value of the wrong type is the studio's slip: the game keeps the value it has (the default)
// rather than reading it as false, which would switch a feature off.
void readBoolean(const RemoteConfig& config, const char* key, bool& target) {
    if (std::optional<bool> value = config.booleanValue(key)) {
        target = *value;
        return;
    }
    Log::error(cat("remote config: \"", key, "\" = \"", config.getString(key), "\" is not a boolean; it keeps ",
                   target ? "true" : "false"));
}

// A panel description nested too deep would be refused by the panel at every start while it
// stays active; refusing it here keeps the panel the game had (the built-in one).
void readPanel(const RemoteConfig& config, const char* key, std::string& target) {
    std::string value = config.getString(key);
    if (std::string deep = jsonDepthError(value); !deep.empty()) {
        Log::error(cat("remote config: \"", key, "\": ", deep, "; it keeps the panel it has"));
        return;
    }
    target = value;
}

} // namespace

void FirebaseManager::fetched(RemoteFetchStatus status, const std::string& error) {
    if (status != RemoteFetchStatus::Success) {
        Log::error(cat("remote config: fetch ", toString(status), error.empty() ? "" : ": ", error));
        logValues();
        return;
    }
    RemoteConfig& config = RemoteConfig::current();
    AppDetails::InterstitialAdNetworkPriority = config.getString("InterstitialAdNetworkPriority");
    AppDetails::RewardedNetworkPriority = config.getString("RewardedNetworkPriority");
    readBoolean(config, "entry_Ads", AppDetails::IsEntryAd);
    readPanel(config, "exit_crosspromotion", AppDetails::ExitCrossPromotionData);
    readPanel(config, "entry_crosspromotion", AppDetails::EntryCrossPromotionData);
    readBoolean(config, "isFreecoinsEnable", AppDetails::isFreecoinsEnable);
    logValues();
    if (CrossPromotion* promotion = CrossPromotion::Instance()) promotion->ShowCrossPromotionData();
}

void FirebaseManager::logValues() {
    Log::info(cat("remote config: InterstitialAdNetworkPriority ", AppDetails::InterstitialAdNetworkPriority,
                  ", RewardedNetworkPriority ", AppDetails::RewardedNetworkPriority, ", entry_Ads ",
                  AppDetails::IsEntryAd ? "true" : "false", ", isFreecoinsEnable ",
                  AppDetails::isFreecoinsEnable ? "true" : "false", ", entry_crosspromotion ",
                  AppDetails::EntryCrossPromotionData.size(), " chars, exit_crosspromotion ",
                  AppDetails::ExitCrossPromotionData.size(), " chars"));
}
