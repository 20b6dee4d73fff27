// The level-up in play: the reward panel's reward by hero level, then the upgrade screen's
// level-up page with its one point, the commit and the skip.

#include "UpgradeFixture.h"

#include "hero/Miscellaneous.h"
#include "platform/core/Log.h"

#include <string>
#include <vector>

namespace {

using P = PlayerManeger;

class UpgradeLevelUp : public UpgradeFixture {
protected:
    // The collision values are set to the opposite of what closing the screen must leave behind.
    // If they started out false, the checks after a commit or a skip would pass without anything
    // having been reset.
    UpgradeLevelUp() {
        P::Level = 1;
        P::PlayerExperience = 100;
        P::CollisonTest = true;
        Physics::ignoreLayerCollision(9, 10, true);
        Statemachine::selectedState = GameState::Playing;
    }
    Button* button(const Ref<Button>& b) const { return b.get(); }
    // The order is health plus, health minus, energy plus, energy minus; the expected lists below
    // follow it.
    std::vector<bool> interactable() const {
        return {screen->HealthBarPlus->interactable, screen->HealthBarMinus->interactable,
                screen->EnergyBarPlus->interactable, screen->EnergyBarMinus->interactable};
    }
};

TEST_F(UpgradeLevelUp, TheRewardStopsPlayAndHandsOverToTheLevelUpPage) {
    reward->setActive(true);
    frames(1);
    // Play is stopped by the reward panel already, before the upgrade screen opens.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(child(reward, {0, 1})->getComponent<Text>()->text, "1");
    panel->Continue();
    frames(2);
    EXPECT_FALSE(reward->activeSelf());
    ASSERT_TRUE(upgrade->activeSelf());
    // Of the three pages only the first, the level-up page, may be shown, and the map's group of
    // controls stays hidden.
    EXPECT_EQ((std::vector<bool>{page(0), page(1), page(2)}), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(child(upgrade, {5, 0})->activeSelf());
    EXPECT_FALSE(mapGroup()->activeSelf());
    EXPECT_FALSE(messageBox()->activeSelf());
    EXPECT_EQ(lit(screen->HealthBars), 3);
    EXPECT_EQ(lit(screen->EnergyBars), 3);
    // With the point still unplaced both plus buttons work, and there is nothing to take back.
    EXPECT_EQ(interactable(), (std::vector<bool>{true, false, true, false}));
}

// Walks the point from health back to the pool and on to energy, then commits. Until the commit
// only the screen's temporary totals change.
TEST_F(UpgradeLevelUp, OnePointGoesOnEitherBarAndTheCommitLevelsUp) {
    openLevelUp();
    screen->LevelUP(); // no point placed yet
    EXPECT_EQ(P::Level, 1);
    EXPECT_TRUE(upgrade->activeSelf());

    screen->EditHealthBar(1);
    EXPECT_EQ(screen->TempTotalHealth, 4);
    EXPECT_EQ(lit(screen->HealthBars), 4);
    // The single point is used up, so both plus buttons go off and only the bar that received it
    // offers its minus.
    EXPECT_EQ(interactable(), (std::vector<bool>{false, true, false, false}));
    screen->EditHealthBar(0); // taken back
    EXPECT_EQ(screen->TempTotalHealth, 3);
    EXPECT_EQ(interactable(), (std::vector<bool>{true, false, true, false}));
    // The point has returned to the pool and can go to the other bar.
    EXPECT_EQ(screen->LevelUpNumber, 1);
    screen->EditEnergyBar(1);
    EXPECT_EQ(interactable(), (std::vector<bool>{false, false, false, true}));

    screen->LevelUP();
    // Only the bar that holds the point at the commit grows. Health was raised and lowered again,
    // so it stays at 3.
    EXPECT_EQ(P::TotalEnergy, 4);
    EXPECT_EQ(Prefs::GetInt("Player_Energy"), 4);
    EXPECT_EQ(P::TotalHealth, 3);
    EXPECT_EQ(P::Level, 2);
    EXPECT_EQ(Prefs::GetInt("Level"), 2);
    EXPECT_EQ(P::PlayerExperience, 0);
    EXPECT_EQ(hero->EnergyCount, 4); // refilled to the new total
    EXPECT_FALSE(upgrade->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    // Closing the screen also ends the suspended collisions between layers 9 and 10, together with
    // the flag that goes with them.
    EXPECT_FALSE(P::CollisonTest);
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(9, 10));
    EXPECT_EQ(Statemachine::selectedState, GameState::Playing);
}

TEST_F(UpgradeLevelUp, ASecondLevelUpInTheSameSceneNeedsItsOwnPoint) {
    openLevelUp();
    screen->EditHealthBar(1);
    screen->LevelUP();
    ASSERT_EQ(P::Level, 2);
    P::PlayerExperience = 200;
    openLevelUp();
    // The screen object is the same as before, so opening it has to hand out a fresh point. If the
    // placed point of the first level-up still counted, the commit below would raise the level to
    // 3.
    EXPECT_EQ(screen->LevelUpNumber, 1);
    EXPECT_EQ(interactable(), (std::vector<bool>{true, false, true, false}));
    screen->LevelUP();
    EXPECT_EQ(P::Level, 2);
    EXPECT_TRUE(upgrade->activeSelf());
}

TEST_F(UpgradeLevelUp, HealthAtItsMaximumLeavesThePointForEnergy) {
    // Must be set before the screen opens, because the bars and temporary totals are filled at
    // that moment.
    P::TotalHealth = 6; // as many as the bar has segments
    openLevelUp();
    EXPECT_EQ(interactable(), (std::vector<bool>{false, false, true, false}));
    screen->EditHealthBar(1); // a press that reaches it anyway places nothing
    EXPECT_EQ(screen->TempTotalHealth, 6);
    EXPECT_EQ(screen->LevelUpNumber, 1);
    // Taking back with no point placed must do nothing. If it did lower the bar, the plus after it
    // would end at 3 instead of the expected 4.
    screen->EditEnergyBar(0);
    screen->EditEnergyBar(1);
    screen->LevelUP();
    EXPECT_EQ(P::TotalHealth, 6);
    EXPECT_EQ(P::TotalEnergy, 4);
}

TEST_F(UpgradeLevelUp, SkippingAsksFirstAndCommitsNothing) {
    openLevelUp();
    screen->EditHealthBar(1);
    // Only asks for confirmation. The screen stays open behind the question and time stays
    // stopped.
    screen->reset(2); // the close button
    EXPECT_TRUE(skipConfirm()->activeSelf());
    EXPECT_TRUE(upgrade->activeSelf());
    screen->PopupHandle(1); // no
    EXPECT_FALSE(skipConfirm()->activeSelf());
    EXPECT_TRUE(upgrade->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);

    screen->reset(2);
    screen->PopupHandle(2); // yes
    EXPECT_FALSE(upgrade->activeSelf());
    EXPECT_FALSE(skipConfirm()->activeSelf());
    EXPECT_EQ(P::Level, 1);
    // A commit sets the experience to 0, while a skip keeps the 100. The health point placed above
    // is dropped, so the total is still 3.
    EXPECT_EQ(P::PlayerExperience, 100);
    EXPECT_EQ(P::TotalHealth, 3);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(P::CollisonTest);
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(9, 10));
}

struct RewardCase {
    int level;
    int magnets, doubles, shields, coins; // stocks and coins afterwards, from 0 and 100 coins
    const char* text;
};

// The levels overlap on purpose: 30 can be divided by 10, 5 and 3 and gives a shield, 15 by 5 and
// 3 and gives a magnet, 9 by 3 and gives a doubler. Of the rest, the even 8 gives 20 coins and the
// odd 7 gives 10.
TEST_F(UpgradeLevelUp, TheRewardFollowsTheHeroLevel) {
    const RewardCase cases[] = {
        {30, 0, 0, 1, 100, "You have earned 1 X"},  {15, 1, 0, 0, 100, "You have earned 1 X"},
        {9, 0, 1, 0, 100, "You have earned 1 X"},   {8, 0, 0, 0, 120, "You have earned 20 X"},
        {7, 0, 0, 0, 110, "You have earned 10 X"}, {20, 0, 0, 1, 100, "You have earned 1 X"},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.level);
        P::Level = c.level;
        // Stocks and coins are static and would add up from case to case.
        P::TotalMagnets = P::Total2x = P::TotalShields = 0;
        P::TotalCoins = 100;
        reward->setActive(true);
        // Read without running a frame, so the reward must be granted by the activation itself.
        EXPECT_EQ((std::vector<int>{P::TotalMagnets, P::Total2x, P::TotalShields, P::TotalCoins}),
                  (std::vector<int>{c.magnets, c.doubles, c.shields, c.coins}));
        // The stored balance is held against the table only when coins were the reward.
        EXPECT_EQ(Prefs::GetInt("Total_Coins"), c.coins > 100 ? c.coins : Prefs::GetInt("Total_Coins"));
        EXPECT_EQ(child(reward, {0, 4, 1})->getComponent<Text>()->text, c.text);
        EXPECT_EQ(child(reward, {0, 1})->getComponent<Text>()->text, std::to_string(c.level));
        EXPECT_EQ((std::vector<bool>{panel->Magnet, panel->Coin2x, panel->Shield, panel->Coins}),
                  (std::vector<bool>{c.magnets > 0, c.doubles > 0, c.shields > 0, c.coins > 100}));
        // The panel has to be inactive before the next case, since the reward comes with the
        // change to active.
        reward->setActive(false);
    }
    // A full stock takes no reward.
    P::Level = 10;
    P::TotalShields = 100;
    // Level 10 earns a shield, but the stock is at its limit and must not become 101.
    reward->setActive(true);
    EXPECT_EQ(P::TotalShields, 100);
}

TEST_F(UpgradeLevelUp, TheRewardIconPlaysItsFramesWhileTimeStandsStill) {
    auto* icons = init->gameObject()->addComponent<Miscellaneous>();
    icons->framesPerSecond = 4;
    for (const char* f : {"sprites/upgrade/icon-shield.svg", "sprites/upgrade/icon-magnet.svg"})
        icons->Shield.push_back(AssetLoaders::get<Sprite>(f));
    // Set before the panel is activated, as it supplies both the frames and their speed.
    panel->obj = icons;
    P::Level = 10;
    reward->setActive(true);
    std::vector<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        const std::string& now = panel->Rewards->sprite.path;
        // Records a picture only when it differs from the last one, so the list holds the order of
        // changes and not one entry per frame.
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    // 40 frames of 1/60 s at 4 frames per second: the two shield frames take turns.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
}

} // namespace
