// The cloud save: what a record takes from the store, how it goes back, the played time saved
// with each version, and bad saved games that must leave the store as it was.

#include "services/CloudSaver.h"

#include "hero/Initialization.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/services/BinaryRecord.h"
#include "platform/services/GameServices.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int64_t minute = 60 * 1000; // ms

// Each test gets its own engine, services and empty store. Results of the services come back
// through the main-thread queue, which frames drain, so a test calls settle() before it looks at
// one.
class CloudSave : public ::testing::Test {
protected:
    CloudSave() {
        Log::setEcho(false);
        // The queue and Prefs are shared by the whole process, so leftovers of earlier tests are
        // cleared first.
        MainThreadQueue::clear();
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        // The services are installed before the saver exists, because its start, in the first
        // frame below, already enables saved games on them.
        GameServices::use(&services);
        GameObject* label = engine.createObject("Status");
        status = label->addComponent<Text>();
        label->setActive(false);
        GameObject* g = engine.createObject("CloudSaver");
        saver = g->addComponent<CloudSaver>();
        saver->Status = status;
        frame(); // start: saved games enabled
        // Played time is counted from here, so the frame above is not part of what a test
        // measures.
        CloudSaver::resetPlayedClock();
    }
    ~CloudSave() override {
        // services is a member and is destroyed after this body, so the global pointer to it is
        // dropped here. Callbacks still queued may hold references into the finished test and are
        // discarded.
        GameServices::use(nullptr);
        MainThreadQueue::clear();
        Prefs::DeleteAll();
        Log::setEcho(true);
    }
    void frame(float seconds = 1.0f / 60.0f) { engine.runFrame(seconds); }
    void settle() {
        // The limit of 10 frames keeps a queue that refills itself from hanging the test. Each
        // frame also moves game time on by 1/60 s, up to 1/6 s per call, which the time checks
        // have to allow for.
        for (int i = 0; i < 10 && MainThreadQueue::pending(); ++i)
            frame();
    }

    /// Puts bytes into "MySaveGame" as another device would.
    void storeInCloud(const std::vector<uint8_t>& bytes, int64_t playedMs = 0) {
        // A commit needs the handle that an open hands back, so the first settle() must come
        // before it; without it `opened` would still be empty. The lambda writes to this local, so
        // it must have run before the function returns.
        SavedGame opened;
        services.openSavedGame(CloudSaver::saveName, DataSource::ReadNetworkOnly,
                               ConflictPolicy::LongestPlaytime,
                               [&](ServicesStatus, SavedGame g) { opened = g; });
        settle();
        SavedGameUpdate update;
        update.playedTimeMs = playedMs;
        services.commitSavedGame(opened, bytes, update, {});
        settle();
    }

    int64_t playedInCloud() {
        // -1 stays when the open gives no answer, so such a failure is not mistaken for 0 ms
        // played.
        int64_t played = -1;
        services.openSavedGame(CloudSaver::saveName, DataSource::ReadNetworkOnly,
                               ConflictPolicy::LongestPlaytime,
                               [&](ServicesStatus, SavedGame g) { played = g.metadata.playedTimeMs; });
        settle();
        return played;
    }

    Engine engine;
    LocalGameServices services;
    Text* status = nullptr;
    CloudSaver* saver = nullptr;
};

TEST_F(CloudSave, StarsHaveOneEntryPerUnlockedLevel) {
    Prefs::SetInt("Unlocked_Level", 3);
    Prefs::SetInt("LevelStars0", 3);
    Prefs::SetInt("LevelStars1", 2);
    Prefs::SetInt("LevelStars2", 0);
    Prefs::SetInt("LevelStars3", 3); // the unlocked level itself is not in the record
    SaveData d = CloudSaver::Collect();
    EXPECT_EQ(d.Stars, (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(d.LevelUnlocked, 3);
    EXPECT_EQ(d.LevelIncreaseFactor, 100);
    EXPECT_EQ(d.PlayerLevel, 0); // not set from the store

    Prefs::SetInt("Unlocked_Level", 2000000000); // bad data must not make a record of 8 GB
    EXPECT_EQ(CloudSaver::Collect().Stars.size(), size_t(CloudSaver::maxStarEntries));
}

TEST_F(CloudSave, StarsStayWithinTheLevelsOfWorldOne) {
    GameObject* g = engine.createObject("Main Camera");
    Initialization* init = g->addComponent<Initialization>();
    Initialization::instance = init;
    // World 1 is cut to two levels while four are unlocked. The list still has four entries, but
    // those past the world are 0 even though the store holds 2 for each.
    init->LevelWorld1.resize(2);
    Prefs::SetInt("Unlocked_Level", 4);
    for (int i = 0; i < 4; ++i)
        Prefs::SetInt(cat("LevelStars", i), 2);
    EXPECT_EQ(CloudSaver::Collect().Stars, (std::vector<int>{2, 2, 0, 0}));

    SaveData d;
    d.LevelUnlocked = 4;
    d.Stars = {3, 3, 3, 3};
    std::string why;
    ASSERT_TRUE(CloudSaver::Restore(d, why)) << why;
    EXPECT_EQ(Prefs::GetInt("LevelStars1"), 3);
    EXPECT_EQ(Prefs::GetInt("LevelStars2"), 2); // past world 1: left as it was
    // The static pointer would outlive the component, which is destroyed with this test's engine.
    Initialization::instance = nullptr;
}

TEST_F(CloudSave, RestoreWritesEachKeyOnlyUnderItsCondition) {
    struct Case {
        const char* what;
        void (*set)(SaveData&);
        const char* key;
        int stored; // before the restore
        int after;
    };
    const Case cases[] = {
        {"0 coins keep the balance", [](SaveData& d) { d.TotalCoins = 0; }, "Total_Coins", 120, 120},
        {"coins are written", [](SaveData& d) { d.TotalCoins = 75; }, "Total_Coins", 120, 75},
        {"Duration2x 4 is below the floor", [](SaveData& d) { d.Duration2x = 4; }, "Duration2x", 7, 7},
        {"Duration2x 5 is written", [](SaveData& d) { d.Duration2x = 5; }, "Duration2x", 7, 5},
        {"experience is never restored", [](SaveData& d) { d.PlayerExperience = 50; }, "Experience", 10, 10},
        {"the weapon is always restored, 0 too", [](SaveData& d) { d.Projectile = 0; }, "Selected_bullet", 1,
         0},
        {"a level-3 star count is written", [](SaveData& d) { d.LevelUnlocked = 2, d.Stars = {3}; },
         "LevelStars0", 1, 3},
        {"a lower star count keeps the better one", [](SaveData& d) { d.LevelUnlocked = 2, d.Stars = {1}; },
         "LevelStars0", 3, 3},
        {"stars beyond the record are left", [](SaveData& d) { d.LevelUnlocked = 5, d.Stars = {2}; },
         "LevelStars3", 2, 2},
    };
    for (const Case& c : cases) {
        // The store starts each row with one key, and Restore must return true even where it keeps
        // the stored value: a skipped key is not a failure.
        Prefs::DeleteAll();
        Prefs::SetInt(c.key, c.stored);
        SaveData d;
        c.set(d);
        std::string why;
        EXPECT_TRUE(CloudSaver::Restore(d, why)) << c.what << ": " << why;
        EXPECT_EQ(Prefs::GetInt(c.key), c.after) << c.what;
    }
    // Everything but the weapon stays absent when the record holds zeros.
    Prefs::DeleteAll();
    std::string why;
    EXPECT_TRUE(CloudSaver::Restore(SaveData{}, why)) << why;
    auto keys = Prefs::current().dump();
    // 0 is itself a weapon number, so it cannot stand for "nothing saved" as it does for the
    // coins; that is why this one key is written.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].first, "Selected_bullet");
}

// Every key a saved game carries, spelt as the game reads it, with a value that no other key has:
// a key misspelt on either side of the cloud save comes back as something else, or not at all.
TEST_F(CloudSave, EveryKeyOfTheSavedGameComesBackAsItWas) {
    // The values have to pass Restore's own rules as well as differ: Level at most 13, the weapon
    // at most 2, the durations not below their floors. Unlocked_Level 3 also makes the record
    // carry exactly the three star counts set below.
    const std::vector<std::pair<const char*, int>> restored = {
        {"Total_Coins", 9999},   {"Level", 9},          {"Unlocked_Level", 3}, {"Selected_bullet", 1},
        {"Duration2x", 11},      {"ShieldDuration", 12}, {"MagnetDuration", 13}, {"FireDamage", 4},
        {"Hammerdamage", 5},     {"Total2x", 21},       {"TotalMagnets", 22},  {"TotalShields", 23},
        {"WeaponsUnlocked", 2},  {"Player_Health", 6},  {"Player_Energy", 7},  {"Total_Score", 40001},
        {"Coins_collected", 40002}, {"Coin_Spent", 40003}, {"AnimalRescued", 17}, {"TimesPlayed", 40004},
        {"Enemies_killed", 40005},
    };
    for (const auto& [key, value] : restored)
        Prefs::SetInt(key, value);
    Prefs::SetInt("Experience", 55);
    Prefs::SetInt("LevelStars0", 3);
    Prefs::SetInt("LevelStars1", 1);
    Prefs::SetInt("LevelStars2", 2);
    // Encoding to bytes and then emptying the store leaves the record as the one source for what
    // is read afterwards.
    std::vector<uint8_t> bytes = SaveData::ToBytes(CloudSaver::Collect());

    Prefs::DeleteAll();
    Prefs::SetInt("Experience", 8); // the hero level being played keeps its experience
    ASSERT_TRUE(CloudSaver::RestoreBytes(bytes, "test"));
    for (const auto& [key, value] : restored)
        EXPECT_EQ(Prefs::GetInt(key), value) << key;
    EXPECT_EQ(Prefs::GetInt("Experience"), 8);
    EXPECT_EQ(Prefs::GetInt("LevelStars0"), 3);
    EXPECT_EQ(Prefs::GetInt("LevelStars1"), 1);
    EXPECT_EQ(Prefs::GetInt("LevelStars2"), 2);
    std::string error;
    // The experience is in the record although Restore leaves the store's 8 alone.
    EXPECT_EQ(SaveData::FromBytes(bytes, error)->PlayerExperience, 55);
    // Nothing else was written: 21 keys, the experience and three star counts.
    EXPECT_EQ(Prefs::current().dump().size(), restored.size() + 4);
}

TEST_F(CloudSave, AnOutOfRangeValueRefusesTheWholeRecord) {
    struct Case {
        int SaveData::*field;
        int value;
        const char* named; // in the message
    };
    const Case cases[] = {
        {&SaveData::LevelUnlocked, -3, "\"LevelUnlocked\" (store key \"Unlocked_Level\"): -3 is outside 0..1000"},
        {&SaveData::LevelUnlocked, 1001, "\"LevelUnlocked\""},
        {&SaveData::TotalCoins, INT32_MIN, "\"TotalCoins\" (store key \"Total_Coins\")"},
        {&SaveData::TotalCoins, INT32_MAX, "\"TotalCoins\""},
        {&SaveData::Level, 99999, "\"Level\" (store key \"Level\"): 99999 is outside 1..13"},
        {&SaveData::Level, -1, "\"Level\""},
        {&SaveData::TotalHealth, INT32_MAX, "\"TotalHealth\" (store key \"Player_Health\")"},
        {&SaveData::TotalEnergy, -2, "\"TotalEnergy\""},
        {&SaveData::Projectile, 99, "\"Projectile\" (store key \"Selected_bullet\"): 99 is outside 0..2"},
        {&SaveData::Projectile, -1, "\"Projectile\""},
        {&SaveData::MagnetDuration, INT32_MAX, "\"MagnetDuration\""},
        {&SaveData::Duration2x, -5, "\"Duration2x\""},
        {&SaveData::ShieldDuration, 2147483647, "\"ShieldDuration\""},
        {&SaveData::FireDamage, -1, "\"FireDamage\""},
        {&SaveData::HammerDamage, 500, "\"HammerDamage\" (store key \"Hammerdamage\")"},
        {&SaveData::WeaponsUnlocked, 3, "\"WeaponsUnlocked\""},
        {&SaveData::TotalMagnets, -1, "\"TotalMagnets\""},
        {&SaveData::Total2x, 1000000, "\"Total2x\""},
        {&SaveData::TotalShields, -7, "\"TotalShields\""},
        {&SaveData::EnemiesKilled, -1, "\"EnemiesKilled\""},
        {&SaveData::CoinsCollected, INT32_MIN, "\"CoinsCollected\""},
        {&SaveData::CoinsSpent, -1, "\"CoinsSpent\""},
        {&SaveData::TotalScore, -1, "\"TotalScore\""},
        {&SaveData::TimesPlayed, -1, "\"TimesPlayed\""},
        {&SaveData::AnimalRescued, -1, "\"AnimalRescued\""},
    };
    // A record otherwise good: a restore that wrote key by key would leave these behind.
    SaveData good;
    good.TotalCoins = 5000;
    good.Level = 4;
    good.LevelUnlocked = 2;
    good.Stars = {3, 3};
    good.TotalHealth = 5;
    // The stored values differ from those of the good record, so a write of any of these fields
    // changes the dump, even one made before the bad field is reached. REWARD_TIME is a key
    // outside the record and must survive too.
    Prefs::SetInt("Total_Coins", 33);
    Prefs::SetInt("Unlocked_Level", 4);
    Prefs::SetInt("LevelStars0", 1);
    Prefs::SetString("REWARD_TIME", "123");
    auto before = Prefs::current().dump();
    for (const Case& c : cases) {
        // Each row begins from the good record, so just one field is out of range and has to be
        // the one named.
        SaveData d = good;
        d.*c.field = c.value;
        Log::mark();
        EXPECT_FALSE(CloudSaver::RestoreBytes(SaveData::ToBytes(d), "saved game \"MySaveGame\" revision 3"))
            << c.named;
        EXPECT_TRUE(Log::containsSinceMark(
            cat("Cloud save refused: saved game \"MySaveGame\" revision 3: field ", c.named)))
            << c.named;
        EXPECT_EQ(Prefs::current().dump(), before) << c.named;
    }
    // Star counts run from 0 to 3, so -1, 4 and 99 are refused. The last list has three entries
    // against two unlocked levels: even an entry past the unlocked ones is checked.
    for (std::vector<int> stars : {std::vector<int>{3, -1}, std::vector<int>{4}, std::vector<int>{0, 0, 99}}) {
        SaveData d = good;
        d.Stars = stars;
        Log::mark();
        EXPECT_FALSE(CloudSaver::RestoreBytes(SaveData::ToBytes(d), "test"));
        EXPECT_TRUE(Log::containsSinceMark("field \"Stars\" entry "));
        EXPECT_EQ(Prefs::current().dump(), before);
    }
    // The edges of the ranges are taken.
    SaveData edge = good;
    edge.Level = 13;
    edge.TotalHealth = 1;
    edge.Projectile = 2; // the hammer, as older builds stored it
    edge.MagnetDuration = 4; // below the floor: kept, not refused
    edge.TotalCoins = 0;     // 0: kept
    ASSERT_TRUE(CloudSaver::RestoreBytes(SaveData::ToBytes(edge), "test"));
    EXPECT_EQ(Prefs::GetInt("Level"), 13);
    EXPECT_EQ(Prefs::GetInt("Selected_bullet"), 2);
    // A 0 is in range, yet it keeps the stored 33; the first star count rises from 1 to 3.
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 33);
    EXPECT_EQ(Prefs::GetInt("LevelStars0"), 3);
}

TEST_F(CloudSave, PlayedTimeIsThePreviousTotalPlusTheTimeSince) {
    struct Case {
        int64_t previous;
        double since; // s
        int64_t expected;
    };
    const Case cases[] = {
        {59 * minute, 60, 60 * minute},
        {60 * minute, 60, 61 * minute}, // no wrap to 1 minute
        {600 * minute, 90.5, 600 * minute + 90500},
        {5000, 0, 6000}, // at least a second, so that a newer save outranks an older one
        {-20, 2, 2000},  // a negative total from a bad record counts as none
        {INT64_MAX - 10, 3600, INT64_MAX},
    };
    // The rule behind the rows: a negative previous total counts as 0, the elapsed time is at
    // least 1,000 ms, and the sum stops at INT64_MAX. So 5000 and 0 s give 6000, -20 and 2 s give
    // 2000, and an hour on top of INT64_MAX - 10 gives INT64_MAX and no overflow.
    for (const Case& c : cases)
        EXPECT_EQ(CloudSaver::NextPlayedTime(c.previous, c.since), c.expected) << c.previous;
}

TEST_F(CloudSave, SavesKeepGrowingPastAnHour) {
    Prefs::SetInt("Total_Coins", 420);
    // One long frame stands for 59 minutes of play, since the played clock follows game time.
    frame(59 * 60.0f);
    saver->SaveGame();
    // Read before settle(): the label changes inside SaveGame itself, before the services have
    // answered.
    EXPECT_EQ(status->text, "Saving..");
    EXPECT_TRUE(status->gameObject()->activeSelf());
    settle();
    EXPECT_EQ(status->text, "Saved");
    EXPECT_EQ(saver->currentGame.metadata.name, "MySaveGame");
    EXPECT_NEAR(double(playedInCloud()), double(59 * minute), 1000); // the frames between add a little

    // Each save must add just the minute since the one before: 59, 60, 61, 62. Adding the time
    // since the start instead would give 59 + 60 = 119 at the second save.
    for (int64_t expected : {60 * minute, 61 * minute, 62 * minute}) {
        frame(60.0f);
        saver->SaveGame();
        settle();
        EXPECT_NEAR(double(playedInCloud()), double(expected), 1000);
    }
    std::string error;
    auto record = SaveData::FromBytes(services.savedGameData("MySaveGame"), error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->TotalCoins, 420);

    // The label goes 1.5 s of game time after the open.
    frame(1.0f);
    EXPECT_TRUE(status->gameObject()->activeSelf());
    // 1.0 + 0.6 s is just past the 1.5 s, and the frames run by settle() add a little more.
    frame(0.6f);
    EXPECT_FALSE(status->gameObject()->activeSelf());
}

TEST_F(CloudSave, TheLabelSaysWhatReallyHappened) {
    // Signed out, neither a save nor a load gets anywhere, and the label says so.
    services.signOut();
    saver->SaveGame();
    settle();
    EXPECT_EQ(status->text, "Not saved");
    EXPECT_TRUE(services.savedGameData("MySaveGame").empty());
    saver->LoadGame();
    settle();
    EXPECT_EQ(status->text, "Not loaded");
    frame(3.0f);
    EXPECT_FALSE(status->gameObject()->activeSelf());

    // Nothing committed yet: nothing to load, and no error for it.
    services.clear();
    Log::mark();
    saver->LoadGame();
    settle();
    EXPECT_EQ(status->text, "No saved game yet");
    EXPECT_FALSE(Log::containsSinceMark("error:"));
}

TEST_F(CloudSave, LoadRestoresTheCloudRecord) {
    SaveData d;
    d.TotalCoins = 900;
    d.LevelUnlocked = 2;
    d.Stars = {3, 1};
    d.MagnetDuration = 12;
    d.PlayerExperience = 77;
    storeInCloud(SaveData::ToBytes(d));
    Prefs::SetInt("Experience", 5);
    saver->LoadGame();
    EXPECT_EQ(status->text, "Loading..");
    settle();
    EXPECT_EQ(status->text, "Loaded");
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 900);
    EXPECT_EQ(Prefs::GetInt("Unlocked_Level"), 2);
    EXPECT_EQ(Prefs::GetInt("LevelStars0"), 3);
    EXPECT_EQ(Prefs::GetInt("LevelStars1"), 1);
    EXPECT_EQ(Prefs::GetInt("MagnetDuration"), 12);
    EXPECT_EQ(Prefs::GetInt("Experience"), 5);
}

TEST_F(CloudSave, BadSavedGamesAreRefusedAndTheStoreStaysAsItWas) {
    BinaryRecord wrongType;
    wrongType.typeName = "SaveData";
    wrongType.addInt("TotalCoins", 5000); // would be written first by a partial restore
    wrongType.addBool("Level", true);
    BinaryRecord otherRecord;
    otherRecord.typeName = "PlayerStats";
    otherRecord.addInt("TotalCoins", 5000);
    std::vector<uint8_t> hugeStars = SaveData::ToBytes(SaveData{});
    // The Stars list length sits right after the values before it: find it by re-encoding with
    // a one-entry list and patching that count.
    SaveData one;
    one.Stars = {2};
    hugeStars = SaveData::ToBytes(one);
    std::vector<uint8_t> truncated = SaveData::ToBytes(one);
    // Cut in half, the record gets past its marker and fails where the bytes run out; the empty
    // one in the table fails at the marker itself.
    truncated.resize(truncated.size() / 2);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    // The last row commits a save of zero bytes, which is not the same as no commit: it is refused
    // as "Not loaded", while a cloud without a commit gives "No saved game yet".
    std::vector<Case> cases = {
        {"wrong field type after a good one", wrongType.encode(),
         "field \"Level\": expected int32, found bool"},
        {"wrong type name", otherRecord.encode(), "not a SaveData"},
        {"truncated", truncated, "needs"},
        {"nothing saved yet", {}, "the record marker"},
    };
    // A huge Stars length: patch the count of the one-entry list (int32 1 followed by int32 2).
    for (size_t i = 0; i + 8 <= hugeStars.size(); ++i)
        if (hugeStars[i] == 1 && hugeStars[i + 1] == 0 && hugeStars[i + 2] == 0 && hugeStars[i + 3] == 0 &&
            hugeStars[i + 4] == 2 && hugeStars[i + 5] == 0) {
            // Stored low byte first, ff ff ff 7f is 2,147,483,647, the largest int32. The record
            // holds one entry, so the expected error comes from setting the count against the
            // bytes that are there.
            hugeStars[i] = 0xff, hugeStars[i + 1] = 0xff, hugeStars[i + 2] = 0xff, hugeStars[i + 3] = 0x7f;
            cases.push_back({"huge Stars length", hugeStars, "entries need"});
            break;
        }
    // Four rows plus the patched one. If the byte pattern were not found, the huge-length case
    // would drop out unnoticed without this check.
    ASSERT_EQ(cases.size(), 5u);

    Prefs::SetInt("Total_Coins", 33);
    Prefs::SetInt("Unlocked_Level", 4);
    Prefs::SetString("REWARD_TIME", "123");
    auto before = Prefs::current().dump();
    for (const Case& c : cases) {
        // Clearing makes each row's commit revision 1, the number the log check below looks for.
        services.clear();
        storeInCloud(c.bytes);
        Log::mark();
        saver->LoadGame();
        settle();
        EXPECT_EQ(status->text, "Not loaded") << c.what;
        bool logged = false;
        // The prefix and the reason have to be in the same line, with the prefix at its start, so
        // an error from elsewhere does not count.
        for (const std::string& line : Log::linesSinceMark())
            if (line.find("error: Failed to read binary data: saved game \"MySaveGame\" revision 1: ") == 0 &&
                line.find(c.expected) != std::string::npos)
                logged = true;
        EXPECT_TRUE(logged) << c.what;
        EXPECT_EQ(Prefs::current().dump(), before) << c.what;
    }
}

} // namespace
