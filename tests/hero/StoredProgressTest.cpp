// The load of the stored progress at game-scene start: first-run values, repairs, the wipe.

#include "HeroFixture.h"

#include <string>
#include <vector>

namespace {

using P = PlayerManeger;

// A stored key with the number the load is expected to leave under it.
struct KeyValue {
    const char* key;
    int value;
};

// The store is empty before the load, so whatever is found afterwards was written by the load
// itself.
TEST_F(HeroFixture, FirstRunWritesEveryFirstRunValue) {
    loadScene();

    const std::vector<KeyValue> written = {
        {"Level", 1},        {"Player_Health", 3},   {"Player_Energy", 3}, {"Unlocked_Level", 0},
        {"Total_Coins", 0},  {"MagnetDuration", 5},  {"Duration2x", 5},    {"ShieldDuration", 5},
        {"IAPPurchesed", 0}, {"Enemies_killed", 0},  {"TimesPlayed", 0},   {"AnimalRescued", 0},
        {"Coin_Spent", 0},   {"Coins_collected", 0}, {"Total_Score", 0},   {"Experience", 0},
        {"TotalMagnets", 0}, {"Total2x", 0},         {"TotalShields", 0},  {"WeaponsUnlocked", 0},
        {"FireDamage", 0},   {"Hammerdamage", 0},
    };
    for (const KeyValue& kv : written) {
        // Many of the expected values are 0, so the number alone would not show that the key was
        // written; its presence is checked separately.
        EXPECT_TRUE(Prefs::HasKey(kv.key)) << kv.key;
        EXPECT_EQ(Prefs::GetInt(kv.key), kv.value) << kv.key;
    }
    // The load leaves these keys absent: a first run must not make a choice or a purchase look as
    // if it had been stored.
    for (const char* key : {"FireBtn", "HammerBtn", "Selected_bullet", "LevelStars0", "Music", "SFX",
                            "Vibrate", "NO_ADS", "REWARD_TIME"})
        EXPECT_FALSE(Prefs::HasKey(key)) << key;

    EXPECT_EQ(P::Level, 1);
    EXPECT_EQ(P::TotalHealth, 3);
    EXPECT_EQ(P::TotalEnergy, 3);
    EXPECT_EQ(P::MagnetDuration, 5);
    EXPECT_FALSE(P::FireReady);
    EXPECT_EQ(P::LevelIncreaseFactor, 100);
    EXPECT_EQ(Initialization::instance.get(), init);
    // The hero starts full, and its power-up timers carry the stored durations.
    EXPECT_EQ(hero->HealthCount, 3);
    EXPECT_EQ(hero->EnergyCount, 3);
    EXPECT_EQ(powers->MagnetTime, 5);
    EXPECT_EQ(powers->ShieldTime, 5);
    EXPECT_EQ(powers->TimeOut2x, 5);
}

// One stored number, with what the store and the loaded field must hold after the load. The field
// is a pointer to a static of PlayerManeger, so one loop can check any of them and the address
// stays good across scene reloads.
struct RepairCase {
    const char* what;
    const char* key;
    int stored;
    int storedAfter;
    int* field;
    int fieldAfter;
};

// Two repairs are covered. A 0 for health or hero level gives way to the first-run value, 3 or 1.
// A duration under 5 becomes 5, so 4 and -3 both end at 5 while 6 and 9 stay. A repaired number
// goes to the store as well as to the field. Coins have no such check, and -40 comes through as it
// is.
TEST_F(HeroFixture, StoredValuesLoadAndZeroOrShortValuesAreRepaired) {
    const std::vector<RepairCase> cases = {
        {"health 0 counts as absent", "Player_Health", 0, 3, &P::TotalHealth, 3},
        {"energy kept", "Player_Energy", 5, 5, &P::TotalEnergy, 5},
        {"hero level 0 counts as absent", "Level", 0, 1, &P::Level, 1},
        {"magnet 4 s is too short", "MagnetDuration", 4, 5, &P::MagnetDuration, 5},
        {"magnet 6 s kept", "MagnetDuration", 6, 6, &P::MagnetDuration, 6},
        {"negative duration", "Duration2x", -3, 5, &P::Duration2x, 5},
        {"shield 9 s kept", "ShieldDuration", 9, 9, &P::ShieldDuration, 9},
        {"unlock kept", "Unlocked_Level", 7, 7, &P::LevelUnlocked, 7},
        {"no range on coins", "Total_Coins", -40, -40, &P::TotalCoins, -40},
        {"no range on weapons", "WeaponsUnlocked", 5, 5, &P::WeaponsUnlocked, 5},
        {"stock kept and written back", "TotalMagnets", 3, 3, &P::TotalMagnets, 3},
        {"weapon level", "Hammerdamage", 2, 2, &P::HammerDamage, 2},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Store and statics are both reset before the row's key is set, so no row can pass on a
        // value an earlier one left behind. The reload must come last, since it is what reads the
        // key.
        Prefs::DeleteAll();
        resetPlayerManeger();
        Prefs::SetInt(c.key, c.stored);
        reloadScene();
        EXPECT_EQ(Prefs::GetInt(c.key), c.storedAfter);
        EXPECT_EQ(*c.field, c.fieldAfter);
    }
}

// First-run values are filled in key by key: a missing score must not reset the 250 collected
// coins beside it.
TEST_F(HeroFixture, AbsentStatisticIsWrittenWithoutTouchingTheOthers) {
    Prefs::SetInt("Coins_collected", 250);
    loadScene();
    EXPECT_EQ(Prefs::GetInt("Total_Score"), 0);
    EXPECT_TRUE(Prefs::HasKey("Total_Score"));
    EXPECT_EQ(Prefs::GetInt("Coins_collected"), 250);
    EXPECT_EQ(P::CoinsCollected, 250);
}

TEST_F(HeroFixture, WeaponFlagsNeedExactlyOne) {
    // The 2 shows that the flag is compared with 1, not merely tested for being non-zero.
    Prefs::SetInt("FireBtn", 2);
    Prefs::SetInt("HammerBtn", 1);
    loadScene();
    EXPECT_FALSE(P::FireReady);
    EXPECT_TRUE(P::HammerReady);
    EXPECT_EQ(Prefs::GetInt("FireBtn"), 2); // the load never writes the flags
}

TEST_F(HeroFixture, MagnetStockIsLogged) {
    Prefs::SetInt("TotalMagnets", 2);
    // The mark is set just before the load, so an earlier log line cannot satisfy the check.
    Log::mark();
    loadScene();
    EXPECT_TRUE(Log::containsSinceMark("trace: Magnets"));
}

// The values stored first all differ from the first-run state, so each check fails if its key
// survives the wipe.
TEST_F(HeroFixture, DeleteSaveStartsFromTheFirstRunStateEveryTime) {
    Prefs::SetInt("Unlocked_Level", 7);
    Prefs::SetInt("Total_Coins", 900);
    Prefs::SetInt("MagnetDuration", 12);
    Prefs::SetInt("LevelStars3", 2);
    Prefs::SetInt("FireBtn", 1);
    loadScene(true);

    EXPECT_EQ(Prefs::GetInt("Unlocked_Level"), 0);
    EXPECT_EQ(P::LevelUnlocked, 0);
    EXPECT_EQ(P::TotalCoins, 0);
    EXPECT_FALSE(P::FireReady);
    // The load does not write star keys, so this one stays absent after the wipe, while
    // Unlocked_Level comes back as 0.
    EXPECT_FALSE(Prefs::HasKey("LevelStars3"));
    // The durations are read before the wipe, then again after it, so the minimum is stored.
    EXPECT_EQ(Prefs::GetInt("MagnetDuration"), 5);
    EXPECT_EQ(P::MagnetDuration, 5);
    EXPECT_EQ(powers->MagnetTime, 5);
}

TEST_F(HeroFixture, EachLoadRefreshesTheFieldsFromTheStore) {
    loadScene();
    EXPECT_EQ(P::TotalCoins, 0);
    // Writing through Prefs bypasses the PlayerManeger fields, which keep their old values until
    // the next load. The reload must take 55 and 4 from the store even though the statics are
    // already filled.
    Prefs::SetInt("Total_Coins", 55);
    Prefs::SetInt("Player_Health", 4);
    reloadScene();
    EXPECT_EQ(P::TotalCoins, 55);
    EXPECT_EQ(P::TotalHealth, 4);
}

TEST_F(HeroFixture, UnlockLevelSetsAndStores) {
    // No scene is loaded first: the call itself must update both the field and the store.
    PlayerManeger::UnlockLevel(4);
    EXPECT_EQ(P::LevelUnlocked, 4);
    EXPECT_EQ(Prefs::GetInt("Unlocked_Level"), 4);
}

} // namespace
