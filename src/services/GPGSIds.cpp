/*
 * Fills the leaderboard and achievement ids from the services configuration. A module registered
 * during static initialisation calls load in the Tables phase, so code that uses an id must run
 * after that.
 */
#include "services/GPGSIds.h"

#include "platform/core/Modules.h"
#include "platform/services/ServicesConfig.h"

namespace {

// After the services configuration (order 0) has been read.
[[maybe_unused]] const bool installed =
    registerModule("game-service-ids", Phase::Tables, [](Engine&, const AppConfig&) { GPGSIds::load(); });

// Looks the id up under "gameServices/" plus the name, and passes the bare name as the second
// argument.
void take(std::string& id, const char* name) {
    id = ServicesConfig::getString(std::string("gameServices/") + name, name);
}

} // namespace

void GPGSIds::load() {
// Turns one member name into both the variable and its text, so leaderboard_top_score is read from
// "gameServices/leaderboard_top_score". Renaming a member therefore changes the key it is read
// from, and a new id needs its own line here to be filled.
#define CANOPY_GPGS_ID(name) take(name, #name)
    CANOPY_GPGS_ID(leaderboard_top_score);
    CANOPY_GPGS_ID(leaderboard_total_coins_collected);
    CANOPY_GPGS_ID(leaderboard_total_enemies_killed);
    CANOPY_GPGS_ID(leaderboard_coins_spent);
    CANOPY_GPGS_ID(leaderboard_times_played);
    CANOPY_GPGS_ID(achievement_play_first_time);
    CANOPY_GPGS_ID(achievement_clear_level_1);
    CANOPY_GPGS_ID(achievement_rescue_first_animal);
    CANOPY_GPGS_ID(achievement_rescue_5_animals);
    CANOPY_GPGS_ID(achievement_rescue_15_animals);
    CANOPY_GPGS_ID(achievement_collect_first_powerup);
    CANOPY_GPGS_ID(achievement_kill_5_enemies);
    CANOPY_GPGS_ID(achievement_collect_100_coins);
    CANOPY_GPGS_ID(achievement_collect_500_coins);
    CANOPY_GPGS_ID(achievement_collect_1000_coins);
    CANOPY_GPGS_ID(achievement_collect_5000_coins);
    CANOPY_GPGS_ID(achievement_collect_10000_coins);
    CANOPY_GPGS_ID(achievement_spend_100_coins);
    CANOPY_GPGS_ID(achievement_spend_1000_coins);
    CANOPY_GPGS_ID(achievement_spend_2500_coins);
    CANOPY_GPGS_ID(achievement_spend_5000_coins);
    CANOPY_GPGS_ID(achievement_played_50_times);
    CANOPY_GPGS_ID(achievement_played_100_times);
    CANOPY_GPGS_ID(achievement_played_250_times);
    CANOPY_GPGS_ID(achievement_make_1st_purchase);
    CANOPY_GPGS_ID(achievement_entered_bonus_level);
    CANOPY_GPGS_ID(achievement_defeat_1_boss);
#undef CANOPY_GPGS_ID
}
