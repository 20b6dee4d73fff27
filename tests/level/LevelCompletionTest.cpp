// Starting and completing a level: coin targets, stars, best stars, coins and the unlock.

#include "LevelFixture.h"

#include <vector>

namespace {

using P = PlayerManeger;

// Each section counts one less than its number of objects, and the integer division drops the
// remainder: 135 / 10 gives 13, not 13.5.
TEST_F(LevelFixture, CoinTargetIsNinetyPercentOfTheSectionCoins) {
    // Sections whose first children hold 11 and 6 objects: (10 + 5) * 9 / 10 = 13.
    EXPECT_EQ(level->StarTargetCoins[0], 13);
    EXPECT_TRUE(level->hasLevel(0));
    EXPECT_TRUE(level->hasLevel(2));
    // Three levels are set up, so index 2 is the last valid one.
    EXPECT_FALSE(level->hasLevel(3));
}

TEST_F(LevelFixture, CoinTargetIncludesTheSceneBaseValue) {
    // The fixture's constructor has already run the set-up that turns the base value into a
    // target. A new engine and scene are therefore built, and the base is changed before their
    // first frame. build() also points the fixture's members at the new objects, since the old
    // ones went with the old engine.
    engine.reset();
    engine = std::make_unique<Engine>(CANOPY_TEST_DIR "/level/fixtures");
    PhysicsSystem::install(*engine);
    build();
    level->StarTargetCoins = {10}; // shorter than the levels: the rest start from 0
    frames(2);
    ASSERT_EQ(level->StarTargetCoins.size(), 3u);
    EXPECT_EQ(level->StarTargetCoins[0], 22); // (10 + 15) * 9 / 10
    EXPECT_EQ(level->StarTargetCoins[2], 13);
}

TEST_F(LevelFixture, StartLevelCopiesTheTemplateAndCountsAPlay) {
    // 400 differs from the 100 that a restart or the map puts back, so the label check proves that
    // the start writes the current price.
    level->ReviveCost = 400;
    launch(0);
    ASSERT_TRUE(level->CurrentLevelClone);
    // Play happens on a copy, which leaves the template unchanged for later starts.
    EXPECT_NE(level->CurrentLevelClone.get(), level->Levels[0].get());
    EXPECT_TRUE(level->CurrentLevelClone->activeInHierarchy());
    EXPECT_TRUE(objectivePopUp->activeSelf());
    EXPECT_EQ(reviveCost->text, "400");
    EXPECT_EQ(P::TimesPlayed, 1);
    EXPECT_TRUE(services.isUnlocked(GPGSIds::achievement_play_first_time));
    EXPECT_EQ(level->PlayerStartPosition, glm::vec3(2, 1, 0));
    EXPECT_FALSE(heroBody->isKinematic);
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(10, 10));
    EXPECT_EQ(Statemachine::State(), GameState::Playing);
}

// One row of the star table. Revives decide the result on the boss level, while coins, enemies and
// rescued decide it on the others.
struct StarCase {
    const char* what;
    int levelIndex; // 0 enemy kill, 1 animal free, 2 another kind, 9 a boss level
    int revives, coins, enemies, rescued;
    int expected;
};

// A boss level gives 3 stars less one for each revive, but at least 1, so five revives still give
// 1. Elsewhere the finish gives one star, 13 coins add one, and 2 kills or 2 rescues add one
// according to the level's kind. These add up independently: 12 coins with 2 kills give 1 + 0 + 1
// = 2.
TEST_F(LevelFixture, StarsByLevelKind) {
    // Coin target 13 on every fixture level; third-star target 2.
    const std::vector<StarCase> cases = {
        {"boss, no revive", 9, 0, 0, 0, 0, 3},
        {"boss, one revive", 9, 1, 50, 9, 9, 2},
        {"boss, two revives", 9, 2, 50, 9, 9, 1},
        {"boss, five revives", 9, 5, 0, 0, 0, 1},
        {"coins short", 0, 0, 12, 0, 0, 1},
        {"coins short, kills met", 0, 0, 12, 2, 0, 2},
        {"coins met", 0, 0, 13, 1, 0, 2},
        {"coins and kills met", 0, 0, 20, 5, 0, 3},
        {"rescue level ignores kills", 1, 0, 13, 9, 1, 2},
        {"rescue level, rescues met", 1, 0, 13, 0, 2, 3},
        {"rescue level, coins short", 1, 0, 0, 0, 2, 2},
        {"other kind never gives the third", 2, 0, 13, 9, 9, 2},
    };
    // Boss level index 9 plays the first template.
    level->Levels.resize(10);
    level->Levels[9] = level->Levels[0];
    // The per-level lists must grow with Levels, because index 9 is looked up in them too; the
    // added entries get the same targets as the fixture levels.
    level->StarTargetEnemy.resize(10, 2);
    level->StarTargetCoins.resize(10, 13);
    level->ObjectiveNumber.resize(10, 3);
    for (const StarCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string key = "LevelStars" + std::to_string(c.levelIndex);
        // The stored value is a best result, so without this the second boss row would still read
        // the 3 of the first.
        Prefs::DeleteKey(key);
        launch(c.levelIndex);
        level->Revive = c.revives;
        level->LocalStarTargetCoins = c.coins;
        level->localStarTargetEnemy = c.enemies;
        level->totalObjectiveCompleted = c.rescued;
        // Without a met objective the finish is ignored and no stars are stored.
        Initialization::ObjectiveComplete = true;
        act(3);
        EXPECT_EQ(Prefs::GetInt(key), c.expected);
        EXPECT_EQ(starsShown(), 0); // the stars show after 0.75 s of game time
        // 0.8 s is 48 frames, just past the delay of 0.75 s.
        seconds(0.8);
        EXPECT_EQ(starsShown(), c.expected);
        if (c.levelIndex == 1) {
            EXPECT_EQ(level->LocalStarTargetObjectives, c.rescued);
        }
        // Leaving for the map drops the copy and hides the stars again, so the next row can expect
        // none right after its finish.
        level->Map();
        frames(1);
    }
}

TEST_F(LevelFixture, CompletionPaysOutOnceAndOnlyWithTheObjectiveMet) {
    P::TotalCoins = 40;
    P::LevelUnlocked = 0;
    launch(0);
    hero->CoinsCount = 7;
    MovementPlayer::Score = 1020;

    act(3); // objective not met: the finish is silent
    EXPECT_FALSE(levelComplete->activeSelf());
    EXPECT_EQ(P::TotalCoins, 40);

    Initialization::ObjectiveComplete = true;
    act(3);
    // The total must stay at 40 + 7 = 47; paying again would make it 54.
    act(3);                                   // a second notice of the same finish
    EXPECT_TRUE(levelComplete->activeSelf()); // no advert network: the panel opens at once
    EXPECT_EQ(score->text, "1020");
    EXPECT_FALSE(objectivePopUp->activeSelf()); // the second child of the panel's grandparent
    EXPECT_TRUE(hero->collidedLeft);
    EXPECT_EQ(P::TotalCoins, 47);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 47);
    EXPECT_EQ(P::CoinsCollected, 7);
    EXPECT_EQ(P::TotalScore, 1020);
    // Finishing index 0 raises the unlocked index from 0 to 1, in memory and in the stored
    // settings.
    EXPECT_EQ(P::LevelUnlocked, 1);
    EXPECT_EQ(Prefs::GetInt("Unlocked_Level"), 1);
    EXPECT_TRUE(services.isUnlocked(GPGSIds::achievement_clear_level_1));
    EXPECT_EQ(music->clip.get(), nullptr);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(LevelFixture, BestStarsAreKeptAndTheUnlockNeverMovesBack) {
    P::LevelUnlocked = 2;
    Prefs::SetInt("Unlocked_Level", 2);
    Prefs::SetInt("LevelStars0", 3);
    launch(0);
    // With no coins and no kills just the star for finishing is earned, which must not replace the
    // stored 3.
    level->LocalStarTargetCoins = 0; // one star this time
    Initialization::ObjectiveComplete = true;
    act(3);
    EXPECT_EQ(Prefs::GetInt("LevelStars0"), 3);
    EXPECT_EQ(P::LevelUnlocked, 2);
    EXPECT_EQ(Prefs::GetInt("Unlocked_Level"), 2);

    level->Map();
    // Index 2 is the highest unlocked level, so finishing it does move the unlock on, to 3.
    launch(2);
    Initialization::ObjectiveComplete = true;
    act(3);
    EXPECT_EQ(P::LevelUnlocked, 3);
    EXPECT_EQ(Prefs::GetInt("LevelStars2"), 1);
}

} // namespace
