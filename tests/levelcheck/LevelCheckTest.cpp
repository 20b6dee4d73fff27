// The level checker on the shipped levels and on broken copies of a small valid level: each copy
// breaks one thing the game relies on, and the checker must name the level, the object and the rule.

#include "LevelCheck.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

// Shipped levels that still break a rule, left to their authors. Each one is checked and its
// problems printed as a warning; take a level off this list once it passes, so it stays passing.
const std::set<int> knownIssueLevels = {};

class LevelCheck : public ::testing::Test {
protected:
    LevelCheck() {
        Log::setEcho(false);
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
    }
    ~LevelCheck() override {
        Resources::clearCache();
        engine.reset();
        Log::setEcho(true);
    }

    std::vector<LevelProblem> checkFixture(const std::string& name, LevelNeeds needs) {
        std::string error;
        std::vector<std::string> reader;
        GameObject* root = loadLevelFile(CANOPY_TEST_DIR "/levelcheck/fixtures/" + name + ".json", error, reader);
        EXPECT_NE(root, nullptr) << error;
        EXPECT_TRUE(reader.empty()) << name << ": " << (reader.empty() ? "" : reader.front());
        return root ? checkLevel(name, *root, needs) : std::vector<LevelProblem>{};
    }

    static std::string joined(const std::vector<LevelProblem>& problems) {
        std::string out;
        for (const LevelProblem& p : problems) out += p.message() + "\n";
        return out;
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(LevelCheck, GameSceneGivesEveryLevelItsNeeds) {
    std::string error;
    std::vector<LevelNeeds> needs = readLevelNeeds(CANOPY_ASSET_DIR "/scenes/Game.json", error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(needs.size(), 30u) << "the scene's tables run to the third world";
    EXPECT_GT(needs[0].objectiveItems, 0);
    std::vector<LevelNeeds> none = readLevelNeeds(CANOPY_TEST_DIR "/levelcheck/fixtures/Good.json", error);
    EXPECT_TRUE(none.empty());
    EXPECT_NE(error.find("no LevelManeger"), std::string::npos) << error;
}

TEST_F(LevelCheck, ShippedLevelsPassOrAreKnownIssues) {
    std::string error;
    std::vector<LevelNeeds> needs = readLevelNeeds(CANOPY_ASSET_DIR "/scenes/Game.json", error);
    ASSERT_GE(needs.size(), 10u) << error;
    std::vector<std::string> shipped = shippedLevelNames(CANOPY_ASSET_DIR);
    ASSERT_GE(shipped.size(), 10u);
    for (const std::string& name : shipped) {
        int level = std::atoi(name.c_str() + 5);
        ASSERT_LE(size_t(level), needs.size()) << name << " lies past the scene's level tables";
        std::vector<LevelProblem> problems = checkShippedLevel(name, needs[size_t(level - 1)]);
        if (knownIssueLevels.count(level)) {
            if (problems.empty())
                std::printf("note: %s passes the level checker now; take it off knownIssueLevels\n", name.c_str());
            else
                std::printf("warning: %s is a known issue with %zu problems:\n%s", name.c_str(), problems.size(),
                            joined(problems).c_str());
            continue;
        }
        EXPECT_TRUE(problems.empty()) << joined(problems);
    }
}

// The statistics count what the hero meets on world 1's maps as their tuning table lists it, and
// measure the way from the start point to the finish with the checkpoints between.
TEST_F(LevelCheck, StatsCountWhatEachMapHolds) {
    struct Row {
        int level, length, enemies, coins, powerUps, secrets, checkpoints, stretch;
    } rows[] = {
        {1, 49, 2, 20, 0, 0, 1, 31},   {3, 66, 9, 31, 0, 0, 2, 23},
        {5, 99, 4, 79, 5, 0, 1, 50},   // magnets, shields, double coins
        {6, 87, 3, 62, 1, 1, 1, 58},   // the spring's bonus room
        {7, 120, 0, 95, 0, 2, 3, 57},  // the house and the portal's room, with their coins
        {10, 63, 2, 27, 1, 0, 1, 37},  // the boss counts as an enemy
    };
    for (const Row& r : rows) {
        std::string name = "Level" + std::to_string(r.level);
        GameObject* root = Resources::load("Levels/" + name);
        ASSERT_NE(root, nullptr) << name;
        LevelStats s = levelStats(name, *root);
        SCOPED_TRACE(name);
        EXPECT_NEAR(s.length, r.length, 0.5f);
        EXPECT_EQ(s.enemies, r.enemies);
        EXPECT_EQ(s.coins, r.coins);
        EXPECT_EQ(s.powerUps, r.powerUps);
        EXPECT_EQ(s.secrets, r.secrets);
        EXPECT_EQ(s.checkpoints, r.checkpoints);
        EXPECT_NEAR(s.longestStretch, r.stretch, 0.5f);
    }
    // Per 100 hero heights of 1.2 units, and held to the figures of the later worlds.
    LevelStats s{"Level40", 240, 20, 60, 2, 0, 1, 2, 100};
    EXPECT_FLOAT_EQ(s.per100(s.enemies), 10);
    EXPECT_FLOAT_EQ(s.per100(s.coins), 30);
    EXPECT_TRUE(s.misses().empty());
    s.length = 360;
    s.powerUps = 1;
    s.secrets = 0;
    s.longestStretch = 200;
    std::string misses;
    for (const std::string& m : s.misses()) misses += m + "; ";
    EXPECT_EQ(misses, "length 360 > 300; enemies 6.7 < 10; coins 20.0 < 25; power-ups 1 < 2; no secret; checkpoint gap 200; ");
    std::string table = statsTable({s});
    EXPECT_NE(table.find("| 40 | 360 | 300 | 20 (6.7) | 60 (20.0) | 1 + 0 | 0 | 2 (0.7) | 200 | length 360"),
              std::string::npos)
        << table;
}

TEST_F(LevelCheck, ValidSmallLevelsPass) {
    EXPECT_EQ(joined(checkFixture("Good", {1, 1})), "");
    // The second bomb waits in a house: items in a sub-level the door switches on still count.
    EXPECT_EQ(joined(checkFixture("BombInSubLevel", {2, 1})), "");
}

TEST_F(LevelCheck, EachBrokenCopyIsNamedByLevelObjectAndRule) {
    struct Case {
        const char* fixture;
        LevelNeeds needs;
        const char* message; // a line of the checker's output starts with this
    } cases[] = {
        {"CoinNotCollectable", {1, 1}, "CoinNotCollectable: Section1/Coins/Coin[0]: collectable coin: "},
        {"CoinGroupWithoutOther", {1, 1}, "CoinGroupWithoutOther: Section1/Coins: coin group: "},
        {"SectionWithoutCoinGroup", {1, 1}, "SectionWithoutCoinGroup: Section2/Ground: coin group: "},
        {"FinishOutOfReach", {1, 1}, "FinishOutOfReach: Section1/Finish: finish: "},
        {"NoFinish", {1, 1}, "NoFinish: NoFinish: finish: "},
        {"GroundTagMisspelled", {1, 1}, "GroundTagMisspelled: Section1/Ground: tag: tag \"Platform\" is not one the game looks for; did you mean \"platform\"?"},
        {"SpringWithoutBonusDoor", {1, 1}, "SpringWithoutBonusDoor: Section1/Spring: spring: BonusLevel"},
        {"TriggeredPlatformWithoutDoor", {1, 1}, "TriggeredPlatformWithoutDoor: Section1/Lift/TriggeredPlatform: triggered platform: "},
        {"DoorBothPartsActive", {1, 1}, "DoorBothPartsActive: Section1/Door: door: exactly one of Level"},
        {"PlatformWithoutSecondCollider", {1, 1}, "PlatformWithoutSecondCollider: Section1/Raft: platform: a platform's child 0"},
        {"ArenaWithOneGate", {1, 1}, "ArenaWithOneGate: Section1/Arena/CageTrigger: arena: BossCageTrigger.CageTwo is not set"},
        {"DropPlatformNameMisspelled", {1, 1}, "DropPlatformNameMisspelled: Section1/Dropdown: name: "},
        {"NoObjectiveKind", {1, 1}, "NoObjectiveKind: NoObjectiveKind: objective kind: "},
        {"OpenEnd", {1, 1}, "OpenEnd: Section1/Ground: level ends: nothing closes the right end of the floor at x 6.00"},
        {"PitWithoutDieZone", {1, 1}, "PitWithoutDieZone: Section1/GroundB: fall: the floor has a gap from x 0.00 to 2.00"},
        {"PitTooWide", {1, 1}, "PitTooWide: Section1/GroundB: pit width: the pit from x 0.00 to 3.50 is 3.50 wide"},
        {"GateTooLow", {1, 1}, "GateTooLow: Section1/Gate/Wall: gate: the gate's wall reaches 2.00 but a jump from in front of it reaches 2.10"},
        {"LogAgainstRock", {1, 1}, "LogAgainstRock: Section1/RollingLog: rolling hazard: Section1/Rock stands between the log and its end marker"},
        {"Good", {2, 1}, "Good: Good: objective items: 1 \"Bomb\" items, but ObjectiveNumber needs 2"},
        {"Good", {1, 2}, "Good: Good: star target: 1 enemies, but StarTargetEnemy needs 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string out = joined(checkFixture(c.fixture, c.needs));
        EXPECT_TRUE(out.rfind(c.message, 0) == 0 || out.find(std::string("\n") + c.message) != std::string::npos)
            << "expected a line starting \"" << c.message << "\" in:\n" << out;
    }
}

} // namespace
