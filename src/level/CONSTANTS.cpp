/*
 * Fills the static strings from the services configuration through a module registered in
 * Phase::Tables, so code that reads them earlier sees empty strings.
 */
#include "level/CONSTANTS.h"

#include "platform/core/Modules.h"
#include "platform/services/ServicesConfig.h"

namespace {

// After the services configuration (order 0) has been read.
[[maybe_unused]] const bool installed =
    registerModule("constants", Phase::Tables, [](Engine&, const AppConfig&) { CONSTANTS::load(); });

// The member's name doubles as its configuration key: "RateUsLink" is read from
// "constants/RateUsLink".
void take(std::string& value, const char* name) {
    value = ServicesConfig::getString(std::string("constants/") + name, "");
}

} // namespace

void CONSTANTS::load() {
    take(AdmobInterstitialId_Android1, "AdmobInterstitialId_Android1");
    take(AdmobInterstitialId_Android2, "AdmobInterstitialId_Android2");
    take(AdmobInterstitialId_Android3, "AdmobInterstitialId_Android3");
    take(AdmobRewardVideoId_Android, "AdmobRewardVideoId_Android");
    take(RateUsLink, "RateUsLink");
    take(MoreAppLink, "MoreAppLink");
}
