#pragma once
// The game-service ids of the achievements and leaderboards. Each starts as its own name and is
// replaced by the id under "gameServices" in the services configuration when the engine starts.

#include <string>

class GPGSIds {
public:
    static inline std::string leaderboard_top_score = "leaderboard_top_score";
    static inline std::string leaderboard_total_coins_collected = "leaderboard_total_coins_collected";
    static inline std::string leaderboard_total_enemies_killed = "leaderboard_total_enemies_killed";
    static inline std::string leaderboard_coins_spent = "leaderboard_coins_spent";
    static inline std::string leaderboard_times_played = "leaderboard_times_played";
    static inline std::string achievement_play_first_time = "achievement_play_first_time";
    static inline std::string achievement_clear_level_1 = "achievement_clear_level_1";
    static inline std::string achievement_rescue_first_animal = "achievement_rescue_first_animal";
    static inline std::string achievement_rescue_5_animals = "achievement_rescue_5_animals";
    static inline std::string achievement_rescue_15_animals = "achievement_rescue_15_animals";
    static inline std::string achievement_collect_first_powerup = "achievement_collect_first_powerup";
    static inline std::string achievement_kill_5_enemies = "achievement_kill_5_enemies";
    static inline std::string achievement_collect_100_coins = "achievement_collect_100_coins";
    static inline std::string achievement_collect_500_coins = "achievement_collect_500_coins";
    static inline std::string achievement_collect_1000_coins = "achievement_collect_1000_coins";
    static inline std::string achievement_collect_5000_coins = "achievement_collect_5000_coins";
    static inline std::string achievement_collect_10000_coins = "achievement_collect_10000_coins";
    static inline std::string achievement_spend_100_coins = "achievement_spend_100_coins";
    static inline std::string achievement_spend_1000_coins = "achievement_spend_1000_coins";
    static inline std::string achievement_spend_2500_coins = "achievement_spend_2500_coins";
    static inline std::string achievement_spend_5000_coins = "achievement_spend_5000_coins";
    static inline std::string achievement_played_50_times = "achievement_played_50_times";
    static inline std::string achievement_played_100_times = "achievement_played_100_times";
    static inline std::string achievement_played_250_times = "achievement_played_250_times";
    static inline std::string achievement_make_1st_purchase = "achievement_make_1st_purchase";
    static inline std::string achievement_entered_bonus_level = "achievement_entered_bonus_level";
    static inline std::string achievement_defeat_1_boss = "achievement_defeat_1_boss";

    /// Takes every id from the services configuration ("gameServices/<name>"); an id missing
    /// there is logged and keeps its name, which the local back end tracks just as well.
    static void load();
};
