/*
 * Fills the remotely set values with their starting defaults and publishes them by name. Static
 * initialisation only registers things: the type with its static fields, and a module whose
 * Tables-phase step calls resetToDefaults. That step takes the two cross-promotion texts from the
 * services configuration through panelDefault and gives the other fields fixed values. The fields
 * are static, so one set of values serves the whole program and a reset overwrites whatever was
 * fetched before.
 */
#include "services/AppDetails.h"

#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/ServicesConfig.h"

namespace {

// A panel that is never shown: what the game falls back to when the configuration has no default.
constexpr const char* emptyPanel = R"({"enable":false,"numberofapps":0,"images":[]})";

std::string panelDefault(const char* path) {
    std::string text = ServicesConfig::getJson(path);
    // Only the first character is tested: an array such as [1], or text with a space before its
    // brace, is refused, while broken JSON that begins with a brace passes through unchanged.
    if (text.empty() || text[0] != '{') {
        Log::error(cat(ServicesConfig::source().empty() ? std::string("services configuration")
                                                        : ServicesConfig::source(),
                       ": /", path, ": expected the panel's default data as an object, found ",
                       text.empty() ? std::string("nothing") : text.substr(0, 40), "; the panel stays off"));
        return emptyPanel;
    }
    return text;
}

// Not a component, but its values are read and set like statics of one: static:AppDetails.NAME
// in scenarios and debug dumps.
[[maybe_unused]] const bool reflected = [] {
    TypeBuilder<AppDetails> t(Registry::add(TypeInfo{"AppDetails", typeid(AppDetails), typeid(Component)}));
    t.staticField("Coins_value", &AppDetails::Coins_value);
    t.staticField("IsEntryAd", &AppDetails::IsEntryAd);
    t.staticField("MainURL", &AppDetails::MainURL);
    t.staticField("ExitCrossPromotionData", &AppDetails::ExitCrossPromotionData);
    t.staticField("EntryCrossPromotionData", &AppDetails::EntryCrossPromotionData);
    t.staticField("LevelCompleteCoins", &AppDetails::LevelCompleteCoins);
    t.staticField("LevelFailedCoins", &AppDetails::LevelFailedCoins);
    t.staticField("StoreData", &AppDetails::StoreData);
    t.staticField("Reward_Timer", &AppDetails::Reward_Timer);
    t.staticField("InterstitialAdNetworkPriority", &AppDetails::InterstitialAdNetworkPriority);
    t.staticField("RewardedNetworkPriority", &AppDetails::RewardedNetworkPriority);
    t.staticField("RewaredVideoAdReward", &AppDetails::RewaredVideoAdReward);
    t.staticField("isFreecoinsEnable", &AppDetails::isFreecoinsEnable);
    return true;
}();

// After the services configuration (order 0) has been read.
[[maybe_unused]] const bool installed =
    registerModule("app-details", Phase::Tables, [](Engine&, const AppConfig&) { AppDetails::resetToDefaults(); });

} // namespace

std::string AppDetails::entryDefault() {
    return panelDefault("crossPromotion/entry");
}

std::string AppDetails::exitDefault() {
    return panelDefault("crossPromotion/exit");
}

// The fixed values repeat the initialisers in the header, so change both together; only the two
// panel texts differ, being empty until this has run.
void AppDetails::resetToDefaults() {
    Coins_value = 0;
    IsEntryAd = true;
    MainURL.clear();
    ExitCrossPromotionData = exitDefault();
    EntryCrossPromotionData = entryDefault();
    LevelCompleteCoins = LevelFailedCoins = 0;
    StoreData.clear();
    Reward_Timer = 0;
    // With the network numbers in AdsControl this asks AdMob (1), then Chartboost (5), then
    // ironSource (2).
    InterstitialAdNetworkPriority = "1,5,2";
    RewardedNetworkPriority = "1,5,2";
    RewaredVideoAdReward = 0;
    isFreecoinsEnable = false;
}
