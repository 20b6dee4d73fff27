// Losing a level: the fall and the hero's death lead to the panel that fits the mode, the
// countdown hands over to the game-over menu, paid revives double in price, the not-enough-coins
// panel, and the game-over panel's buttons without a checkpoint.

#include "FailureFixture.h"

#include <string>
#include <vector>

namespace {

// The fall is made after launch and after a checkpoint is set, because the panel offers a paid
// revive only when the level has a checkpoint to return to.
TEST_F(Failure, AFallAfterACheckpointStopsTheLevelOnTheCountdownPanel) {
    launch(0);
    MovementPlayer::Score = 1234;
    // The tone loops, so the music found stopped below cannot simply have run out; the fall must
    // have stopped it and let go of the clip.
    music->clip = {"tone", tone()};
    music->play();
    reachCheckpoint();
    act(4);

    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(hero->alive);
    EXPECT_EQ(Statemachine::selectedState, GameState::Playing) << "a fall leaves the state as it was";
    EXPECT_EQ(music->clip.get(), nullptr);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(gameOver->activeSelf());
    EXPECT_FALSE(gameOverMenu->activeSelf());
    EXPECT_TRUE(countdown->gameObject()->activeSelf());
    EXPECT_FALSE(restart->activeSelf());
    EXPECT_FALSE(home->activeSelf());
    EXPECT_EQ(scoreLabel->text, "1234");
    EXPECT_TRUE(paid->interactable);
    EXPECT_FALSE(video->interactable) << "no rewarded video without an advert network";

    // A second death zone touched on the way down asks for nothing more.
    gameOver->setActive(false);
    // With the panel hidden by hand just before, a second fall that was still acted on would show
    // by opening it again.
    act(4);
    EXPECT_FALSE(gameOver->activeSelf());
}

// The first two fields set up a case and the other four are what it must show. The last two are
// compared only when the panel is open, so they check nothing in the row that goes straight to the
// menu.
struct PanelCase {
    bool countdownMode, checkpoint;
    bool panel, menu, countdownShown, classicShown;
};

// All rows share one launch, so each depends on RestartLevel to undo the row before. The second
// row, for example, expects no paid revive although the first one set a checkpoint.
TEST_F(Failure, ThePanelFitsTheModeAndTheCheckpoint) {
    const std::vector<PanelCase> cases = {
        {true, true, true, false, true, false},
        {true, false, false, true, false, false}, // no revive possible: the menu at once
        {false, true, true, false, false, true},
        {false, false, true, false, false, true},
    };
    launch(0);
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "countdown " << c.countdownMode << ", checkpoint " << c.checkpoint);
        level->RestartLevel();
        frames(1);
        // The second row leaves this menu open and the third expects it closed, so it is hidden by
        // hand between cases.
        gameOverMenu->setActive(false);
        level->GameOverMenuNew = c.countdownMode;
        if (c.checkpoint) reachCheckpoint();
        act(4);
        EXPECT_EQ(gameOver->activeSelf(), c.panel);
        EXPECT_EQ(gameOverMenu->activeSelf(), c.menu);
        if (c.panel) {
            EXPECT_EQ(countdown->gameObject()->activeSelf(), c.countdownShown);
            EXPECT_EQ(restart->activeSelf(), c.classicShown);
            EXPECT_EQ(home->activeSelf(), c.classicShown);
        }
        // Checked even when the panel stays closed: the paid button follows the checkpoint alone,
        // whatever the mode.
        EXPECT_EQ(paid->interactable, c.checkpoint);
        EXPECT_FALSE(video->interactable);
    }
}

// Here the hero dies through his health instead of a fall. The panel is the same, but the state
// becomes Paused, where a fall leaves it at Playing.
TEST_F(Failure, TheHerosDeathEndsOnTheSamePanel) {
    launch(0);
    MovementPlayer::Score = 700;
    reachCheckpoint();
    hero->HealthCount = 0;
    frames(3); // the death, then the game-over routine's short real-time wait
    EXPECT_FALSE(hero->alive);
    EXPECT_EQ(Statemachine::selectedState, GameState::Paused);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(gameOver->activeSelf());
    EXPECT_TRUE(countdown->gameObject()->activeSelf());
    EXPECT_FALSE(restart->activeSelf());
    EXPECT_EQ(scoreLabel->text, "700");
    EXPECT_TRUE(paid->interactable);
}

TEST_F(Failure, TheCountdownShowsFiveToOneOverAHundredFramesThenTheMenu) {
    launch(0);
    reachCheckpoint();
    act(4);
    // Frame counts are measured from the fall, and the loop runs only the difference to the next
    // entry. Each number lasts 20 frames, so "4" covers frames 20 to 39 and "1" is still up at
    // frame 99.
    const std::vector<std::pair<int, const char*>> labels = {
        {0, "5"}, {19, "5"}, {20, "4"}, {40, "3"}, {60, "2"}, {80, "1"}, {99, "1"}};
    int at = 0;
    for (const auto& [n, text] : labels) {
        frames(n - at);
        at = n;
        SCOPED_TRACE(n);
        EXPECT_EQ(countdown->text, text);
        EXPECT_TRUE(gameOver->activeSelf());
        EXPECT_FALSE(gameOverMenu->activeSelf());
    }
    // The hundredth frame swaps the panel for the menu; the label stays at "1" and never shows a
    // zero.
    frames(1);
    EXPECT_FALSE(gameOver->activeSelf());
    EXPECT_TRUE(gameOverMenu->activeSelf());
    EXPECT_EQ(countdown->text, "1");
}

TEST_F(Failure, TheCountdownLastsAsLongOnAFastDisplayAndSkipsNoNumberOnAStall) {
    launch(0);
    reachCheckpoint();
    act(4);
    // Frames are run with an explicit length because that is what varies here. The countdown has
    // to advance although the fall has set the time scale to 0.
    auto run = [this](int n, float dt) {
        for (int i = 0; i < n; ++i) engine->runFrame(dt);
    };
    run(100, 1.0f / 240); // a window on a 240 Hz display: 0.42 s
    EXPECT_EQ(countdown->text, "4");
    run(1, 0.1f); // a stalled frame counts as one
    EXPECT_EQ(countdown->text, "4");
    // At 20 frames of 1/60 s a number lasts 0.333 s. The time so far is 0.417 s plus one frame for
    // the stall, and these 0.25 s bring it to about 0.683 s, just past the 0.667 s where "3"
    // begins.
    run(60, 1.0f / 240);
    EXPECT_EQ(countdown->text, "3");
    EXPECT_TRUE(gameOver->activeSelf());
    run(240, 1.0f / 240);
    EXPECT_FALSE(gameOver->activeSelf());
    EXPECT_TRUE(gameOverMenu->activeSelf());
}

TEST_F(Failure, ARevivePressStopsTheCountdownForThisGameOver) {
    launch(0);
    reachCheckpoint();
    act(4);
    // Thirty frames fall inside the "4" step, so the label must still read "4" after the 200
    // frames below, twice the length of a whole countdown.
    frames(30);
    Log::mark();
    level->StartRevive(1); // no video to be had
    EXPECT_TRUE(Log::containsSinceMark("noads"));
    EXPECT_TRUE(level->IntrestedInRevive);
    EXPECT_FALSE(countdown->gameObject()->activeSelf());
    EXPECT_TRUE(restart->activeSelf()) << "the way out is offered once the countdown is gone";
    frames(200);
    EXPECT_TRUE(gameOver->activeSelf());
    EXPECT_FALSE(gameOverMenu->activeSelf());
    EXPECT_EQ(countdown->text, "4");

    // The next game over counts down again from 5.
    PlayerManeger::TotalCoins = 100;
    level->StartRevive(2);
    ASSERT_TRUE(hero->alive);
    // The revive itself puts the label back to "5", before the next fall happens.
    EXPECT_EQ(countdown->text, "5");
    act(4);
    // A full countdown reaches the menu only if the revive also lifted the stop made by the
    // earlier press.
    frames(100);
    EXPECT_TRUE(gameOverMenu->activeSelf());
}

TEST_F(Failure, PaidRevivesCost100Then200Then400AndTheMapResetsThePrice) {
    PlayerManeger::TotalCoins = 1000;
    launch(0);
    // Kept to compare after each revive: a rebuilt level would be a different object.
    Ref<GameObject> copy = level->CurrentLevelClone;
    reachCheckpoint();
    const glm::vec3 checkpointAt = level->Checkpoint->transform().position();
    // A count other than zero, so that a revive that cleared the collected coins would be noticed.
    hero->CoinsCount = 6;
    int coins = 1000;
    for (int cost : {100, 200, 400}) {
        SCOPED_TRACE(cost);
        // Moves the hero away from the checkpoint, so finding him there afterwards shows that the
        // revive put him back.
        moveHero({30, 1, 0});
        act(4);
        EXPECT_EQ(reviveCost->text, std::to_string(cost));
        level->StartRevive(2);
        coins -= cost;
        EXPECT_EQ(PlayerManeger::TotalCoins, coins);
        EXPECT_EQ(Prefs::GetInt("Total_Coins"), coins);
        EXPECT_TRUE(hero->alive);
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_FALSE(gameOver->activeSelf());
        EXPECT_EQ(hero->gameObject()->transform().position(), checkpointAt);
        EXPECT_EQ(level->CurrentLevelClone, copy) << "a checkpoint revive keeps the level copy";
        EXPECT_EQ(hero->CoinsCount, 6);
        frames(1);
    }
    EXPECT_EQ(level->Revive, 3);
    // The price doubles after each paid revive, so after 100, 200 and 400 the next one costs 800,
    // while the coins spent add up to 700.
    EXPECT_EQ(level->ReviveCost, 800);
    EXPECT_EQ(reviveCost->text, "800");
    EXPECT_EQ(Prefs::GetInt("Coin_Spent"), 700);

    level->Map();
    EXPECT_EQ(level->ReviveCost, 100);
    frames(1);
    launch(0);
    EXPECT_EQ(reviveCost->text, "100");
}

// The purse is one coin short of the first price of 100, the closest case that must be refused.
TEST_F(Failure, TooFewCoinsOpenTheBuyCoinsPanelAndChargeNothing) {
    PlayerManeger::TotalCoins = 99;
    launch(0);
    reachCheckpoint();
    act(4);
    level->StartRevive(2);
    EXPECT_TRUE(buyCoins->activeSelf());
    EXPECT_TRUE(gameOver->activeSelf());
    EXPECT_FALSE(hero->alive);
    EXPECT_EQ(PlayerManeger::TotalCoins, 99);
    EXPECT_EQ(level->ReviveCost, 100);
    EXPECT_EQ(level->Revive, 0);

    level->HandlePopup(7);
    EXPECT_TRUE(buyCoins->activeSelf()) << "an unknown choice does nothing";
    level->HandlePopup(2);
    EXPECT_FALSE(buyCoins->activeSelf());
    EXPECT_TRUE(gameOver->activeSelf());

    // The shop choice opens the in-level shop window.
    GameObject* shop = engine->createObject("ShopMenu");
    GameObject* window = child(shop, "Window", false);
    // The popup was closed above, so a second refused revive opens it again; the 99 coins are
    // still untouched.
    level->StartRevive(2);
    level->HandlePopup(1);
    EXPECT_TRUE(window->activeSelf());
    EXPECT_FALSE(buyCoins->activeSelf());
}

TEST_F(Failure, NoReviveIsSoldWithoutACheckpointAndVideoReviveIsNotCounted) {
    PlayerManeger::TotalCoins = 500;
    launch(0);
    act(4);
    // Called directly, past the disabled button, so the refusal has to come from StartRevive too.
    level->StartRevive(2);
    EXPECT_EQ(PlayerManeger::TotalCoins, 500) << "nothing charged for a revive that cannot happen";
    EXPECT_FALSE(hero->alive);
    EXPECT_TRUE(gameOverMenu->activeSelf());

    // VideoRevive at a checkpoint revives at once and is not counted.
    level->RestartLevel();
    frames(1);
    reachCheckpoint();
    act(4);
    level->VideoRevive();
    EXPECT_TRUE(hero->alive);
    // The count stays at 0, which is why this kind of revive costs no star at the end of a level.
    EXPECT_EQ(level->Revive, 0);
    EXPECT_FALSE(level->Revieved);
    EXPECT_EQ(hero->gameObject()->transform().position(), level->Checkpoint->transform().position());
}

} // namespace
