// Moving on, leaving for the map, restarting and reviving.

#include "LevelFixture.h"
#include "level/CONSTANTS.h"
#include "level/Checkpoint.h"
#include "platform/services/ServicesConfig.h"

#include <vector>

namespace {

using P = PlayerManeger;

// One call of NextLevel(): the final level and current index going in, and the expected start and
// panel texts coming out.
struct NextCase {
    int finalLevel, current;
    bool starts;         // a new level begins
    const char* message; // on GameCompletePopUp, "" when it stays closed
    const char* button;
};

// With a final level of 4, index 2 is the last one to finish: it shows the message and starts
// nothing. The rating question appears when current + 1 is a multiple of 5, so at 4, 9 and 14, and
// the next level starts behind it.
TEST_F(LevelFixture, NextLevelAfterTheLastAndAfterEveryFifth) {
    const std::vector<NextCase> cases = {
        {4, 2, false, " More Levels Coming Soon ", "Check For Update"},
        {4, 3, false, "", ""}, // beyond the last level: nothing at all
        {30, 4, true, "Thanks for Playing.Would you like to Rate us ?", "Rate Us"},
        {30, 9, true, "Thanks for Playing.Would you like to Rate us ?", "Rate Us"},
        {30, 14, true, "Thanks for Playing.Would you like to Rate us ?", "Rate Us"},
        {30, 0, true, "", ""},
        {30, 5, true, "", ""},
    };
    // The highest index started is 15, so 20 slots keep each row in range; the slots after the
    // first three hold no template.
    level->Levels.resize(20);
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.current);
        level->FinalLevel = c.finalLevel;
        LevelManeger::CurrentLevel = c.current;
        // The panel and its texts are cleared so that a row expecting silence cannot pass or fail
        // on what the row before it left.
        gameComplete->setActive(false);
        gameCompleteMessage->text.clear();
        gameCompleteButton->text.clear();
        level->NextLevel();
        EXPECT_EQ(LevelManeger::CurrentLevel, c.starts ? c.current + 1 : c.current);
        EXPECT_EQ(gameComplete->activeSelf(), c.message[0] != '\0');
        EXPECT_EQ(gameCompleteMessage->text, c.message);
        EXPECT_EQ(gameCompleteButton->text, c.button);
        frames(1);
    }
}

TEST_F(LevelFixture, NextLevelStartsTheNextCopyAndKeepsTheStarCounters) {
    P::LevelUnlocked = 0;
    launch(0);
    // A Ref turns false once its object is destroyed, which is how the test sees that the old copy
    // is gone; a plain pointer could not tell.
    Ref<GameObject> first = level->CurrentLevelClone;
    level->localStarTargetEnemy = 4;
    level->LocalStarTargetCoins = 9;
    level->totalObjectiveCompleted = 2;
    level->ReviveCost = 800;
    level->Checkpoint = inLevel("Section1/Checkpoint");
    hero->CoinsCount = 12;
    MovementPlayer::Score = 900;
    // The finish below is ignored unless the objective is met, and then nothing would be unlocked.
    Initialization::ObjectiveComplete = true;
    act(3);
    level->NextLevel();
    frames(1);

    EXPECT_EQ(LevelManeger::CurrentLevel, 1);
    EXPECT_FALSE(first); // the old copy is gone
    ASSERT_TRUE(level->CurrentLevelClone);
    EXPECT_EQ(level->CurrentLevelClone->name, "Level2");
    EXPECT_FALSE(levelComplete->activeSelf());
    EXPECT_EQ(level->Checkpoint, nullptr);
    // The 800 set above belongs to the finished level; the price starts again at 100.
    EXPECT_EQ(level->ReviveCost, 100);
    EXPECT_EQ(reviveCost->text, "100");
    EXPECT_EQ(MovementPlayer::Score, 0);
    EXPECT_EQ(hero->CoinsCount, 0);
    EXPECT_EQ(hero->CoinsText->text, " 0");
    EXPECT_FALSE(Initialization::ObjectiveComplete);
    EXPECT_EQ(Initialization::ObjectiveCompleted, 0);
    EXPECT_FALSE(objectiveButton->interactable);
    EXPECT_TRUE(objectivePopUp->activeSelf());
    // This comes from the finish of index 0 through act(3), not from the move to the next level.
    EXPECT_EQ(P::LevelUnlocked, 1);
    // Attempt counters carry over into the next level.
    EXPECT_EQ(level->localStarTargetEnemy, 4);
    EXPECT_EQ(level->LocalStarTargetCoins, 9);
    EXPECT_EQ(level->totalObjectiveCompleted, 2);
    // The camera is put back over the hero.
    EXPECT_FLOAT_EQ(camera->transform().position().y, player->transform().position().y + 1.5f);
}

TEST_F(LevelFixture, MapClearsTheAttemptAndShowsTheMap) {
    launch(0);
    // The fixture leaves the map open, so it is hidden to prove that Map() shows it.
    mapScreen->setActive(false);
    level->localStarTargetEnemy = 4;
    level->LocalStarTargetCoins = 9;
    level->totalObjectiveCompleted = 2;
    level->ReviveCost = 400;
    P::TotalCoins = 35;
    // Pausing stops time, so the later check for a time scale of 1 proves that leaving a paused
    // level starts it again.
    Statemachine::State(GameState::Paused);
    pause->setActive(true);
    player->transform().localPosition = {30, 4, 0};
    level->Map();
    frames(1);

    EXPECT_EQ(level->localStarTargetEnemy, 0);
    EXPECT_EQ(level->LocalStarTargetCoins, 0);
    EXPECT_EQ(level->totalObjectiveCompleted, 2); // freed animals stay counted while the scene lives
    EXPECT_EQ(level->ReviveCost, 100);
    EXPECT_FALSE(level->CurrentLevelClone);
    EXPECT_TRUE(mapScreen->activeSelf());
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(Statemachine::State(), GameState::InMap);
    EXPECT_EQ(engine->timeScale(), 1.0f);
    EXPECT_TRUE(heroBody->isKinematic);
    // The hero returns from (30, 4, 0) to the position recorded when the level started.
    EXPECT_EQ(player->transform().position(), glm::vec3(2, 1, 0));
    // On the map the label shows the player's total of 35, not the coins of the attempt.
    EXPECT_EQ(hero->CoinsText->text, " 35");

    // The next start shows the price back at 100.
    launch(1);
    EXPECT_EQ(reviveCost->text, "100");
}

TEST_F(LevelFixture, FullRestartReplacesTheCopyAndClearsTheAttempt) {
    launch(0);
    Ref<GameObject> first = level->CurrentLevelClone;
    // Raises the item count to 3, so the checks for a cleared objective have something to clear.
    pickAllItems();
    level->Checkpoint = inLevel("Section1/Checkpoint");
    level->localStarTargetEnemy = 3;
    level->LocalStarTargetCoins = 8;
    level->ReviveCost = 200;
    level->Revive = 2;
    hero->CoinsCount = 5;
    player->transform().localPosition = {40, 2, 0};
    // The restart is asked for through GameManeger, yet it has to reset the level controller, the
    // hero and the objective counters together. Unlike Map(), it ends in Playing with a new copy
    // of the same level.
    manager->Restart();
    frames(1);

    EXPECT_FALSE(first);
    ASSERT_TRUE(level->CurrentLevelClone);
    EXPECT_EQ(level->Checkpoint, nullptr); // it went with the old copy
    EXPECT_EQ(level->localStarTargetEnemy, 0);
    EXPECT_EQ(level->LocalStarTargetCoins, 0);
    EXPECT_EQ(level->ReviveCost, 100);
    EXPECT_EQ(level->Revive, 0);
    EXPECT_EQ(hero->CoinsCount, 0);
    EXPECT_EQ(Initialization::ObjectiveCompleted, 0);
    EXPECT_FALSE(Initialization::ObjectiveComplete);
    EXPECT_EQ(player->transform().position(), glm::vec3(2, 1, 0));
    EXPECT_EQ(Statemachine::State(), GameState::Playing);
}

TEST_F(LevelFixture, CheckpointFiresOnceAndARevivesKeepsTheAttempt) {
    launch(0);
    // Kept to compare later: a revive must go on in this same copy, where picked items stay
    // picked.
    GameObject* copy = level->CurrentLevelClone.get();
    GameObject* flag = inLevel("Section1/Checkpoint");
    auto* checkpoint = flag->getComponent<Checkpoint>();
    checkpoint->onTriggerEnter(*heroCollider);
    EXPECT_EQ(level->Checkpoint, flag);
    EXPECT_TRUE(checkpoint->trigger);
    // Cleared so that a second firing would show, because the trigger would fill the reference
    // again. It is put back below, since the revive places the hero at the checkpoint.
    level->Checkpoint.reset();
    checkpoint->onTriggerEnter(*heroCollider); // once per copy of the level
    EXPECT_EQ(level->Checkpoint, nullptr);
    level->Checkpoint = flag;

    act(5, inLevel("Section1/Bomb1"));
    hero->CoinsCount = 6;
    level->LocalStarTargetCoins = 6;
    MovementPlayer::Score = 1120;
    // Sets up a lost attempt, with the hero dead and time stopped. The revive has to work from
    // there, so it cannot wait for game time to pass.
    hero->alive = false;
    engine->setTimeScale(0);
    level->Revieved = true; // as the rewarded video's reward does
    // The flag is noticed during a frame, which counts one revive and clears the flag, so one
    // reward cannot revive twice.
    frames(1);

    EXPECT_EQ(level->Revive, 1);
    EXPECT_FALSE(level->Revieved);
    EXPECT_EQ(level->CurrentLevelClone.get(), copy);
    EXPECT_EQ(hero->CoinsCount, 6);
    EXPECT_EQ(level->LocalStarTargetCoins, 6);
    EXPECT_EQ(MovementPlayer::Score, 1120);
    EXPECT_EQ(Initialization::ObjectiveCompleted, 1);
    EXPECT_TRUE(hero->alive);
    EXPECT_EQ(engine->timeScale(), 1.0f);
    glm::vec3 at = flag->transform().position();
    EXPECT_EQ(player->transform().position(), at);
    // The camera snaps to the hero's x at the ground line, then the follow lifts it over the hero.
    EXPECT_FLOAT_EQ(camera->transform().position().x, at.x);
    EXPECT_FLOAT_EQ(camera->transform().position().y, 0);
    // The height check needs this second frame: after the first the camera is still at y 0.
    frames(1);
    EXPECT_NEAR(camera->transform().position().y, at.y + cameraMovement->CamHeight, 1e-3f);
}

TEST_F(LevelFixture, ReviveHidesTheBossBarAtTheEndOfTheFrame) {
    launch(0);
    bossBar->setActive(true);
    level->revive();
    // revive() leaves the hiding to the end of the frame, so it wins over this line; hiding the
    // bar at once would leave it visible here.
    bossBar->setActive(true); // shown again within the frame, as a boss fight might
    frames(1);
    EXPECT_FALSE(bossBar->activeSelf());
}

TEST_F(LevelFixture, RateOpensTheStorePageAndGoesToTheMap) {
    launch(0);
    mapScreen->setActive(false);
    // The store address depends on loaded settings, so the services configuration is read first
    // and CONSTANTS after it.
    ServicesConfig::load(ServicesConfig::defaultPath(CANOPY_ASSET_DIR));
    CONSTANTS::load();
    // Limits the search below to what is logged from here on, so the match must come from Rate().
    Log::mark();
    level->Rate();
    EXPECT_TRUE(mapScreen->activeSelf());
    EXPECT_EQ(Statemachine::State(), GameState::InMap);
    EXPECT_TRUE(Log::containsSinceMark("market://details?id="));
    // The configuration is shared state that the fixture's destructor does not clear, so it is
    // removed here to keep it out of later tests.
    ServicesConfig::clear();
}

} // namespace
