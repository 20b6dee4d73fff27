/*
 * Sets up the reward panel and the upgrade screen so that tests can open the screen by either of
 * its two ways and read what it shows. From the map, the LevelScreen opens it while the state is
 * InMap; in play, the reward panel is activated first and its Continue hands over to the screen.
 * The constructor stores the starting values and links both panels to Initialization. Most of the
 * screen is reached by child index, so these helpers depend on the order of children in the
 * prefabs. The destructor puts the global state back.
 */
#pragma once
// The shipped upgrade screen and reward panel (prefabs UI/UpgradeScreen and UI/RewardPanel) on a
// bare engine with the hero, "Main Camera" carrying Initialization, and the level map's
// LevelScreen that opens the screen in map mode.

#include "../hero/HeroFixture.h"

#include "economy/LevelUpPopup.h"
#include "hero/PreLevelUp.h"
#include "level/CameraMovement.h"
#include "level/Statemachine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/LevelScreen.h"

#include <string>
#include <vector>

class UpgradeFixture : public HeroFixture {
protected:
    UpgradeFixture() {
        buildScene();
        init->gameObject()->addComponent<CameraMovement>()->player = hero->gameObject();
        // The starting totals are stored before the panels are created, so nothing in them can
        // begin with other values. Tests count from these: three lit segments on each bar, hero
        // level 1.
        Prefs::SetInt("Player_Health", 3);
        Prefs::SetInt("Player_Energy", 3);
        Prefs::SetInt("Level", 1);
        GameObject* upgradeTemplate = Resources::load("UI/UpgradeScreen");
        GameObject* rewardTemplate = Resources::load("UI/RewardPanel");
        EXPECT_TRUE(upgradeTemplate && rewardTemplate);
        upgrade = engine->instantiate(upgradeTemplate);
        reward = engine->instantiate(rewardTemplate);
        screen = upgrade->getComponent<LevelUpPopup>();
        panel = reward->getComponent<PreLevelUp>();
        // Both links must be in place before a test opens anything, as the two panels are separate
        // objects created from separate prefabs.
        init->LevelUpPopup = upgrade;
        init->PreLevelUpPopup = reward;
        GameObject* mapObject = engine->createObject("LevelMap");
        map = mapObject->addComponent<LevelScreen>();
        map->LevelUpPop = upgrade;
        map->CoinText = engine->createObject("MapCoins");
        map->CoinText->addComponent<Text>();
        frames(2); // the load, then the map's start (state InMap)
    }
    // All of this is global and would reach the next test. A test that ends with the upgrade
    // screen open leaves the time scale at 0, and the two instance references would outlast the
    // objects of this engine.
    ~UpgradeFixture() override {
        Time::setTimeScale(1);
        Physics::ignoreLayerCollision(9, 10, false);
        Statemachine::selectedState = GameState::Playing;
        LevelScreen::instance.reset();
        CameraMovement::instance.reset();
        Resources::clearCache();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(1.0f / 60);
    }
    // Adds up float steps until s is reached, so rounding can cost one extra frame. Use frames()
    // where the exact number counts.
    void runSeconds(float s) {
        for (float t = 0; t < s; t += 1.0f / 60) engine->runFrame(1.0f / 60);
    }

    /// The map's upgrade button, and the frames its opening waits for.
    void openOnMap() {
        // The state has to be set before the call, because it decides whether the screen opens in
        // map mode or for a level-up.
        Statemachine::selectedState = GameState::InMap;
        map->TrigerPowerupSettings();
        frames(3);
    }
    /// A level-up during play: the reward panel, then its button.
    void openLevelUp() {
        Statemachine::selectedState = GameState::Playing;
        // Activating the panel already grants the reward. The frame after it lets the panel run
        // once before its button is used.
        reward->setActive(true);
        frames(1);
        panel->Continue();
        frames(2);
    }

    // Follows the indices downwards: {0, 4, 1} is child 1 of child 4 of child 0. No index is
    // checked, so a changed prefab has to be matched here.
    GameObject* child(GameObject* parent, std::initializer_list<int> path) const {
        Transform* at = &parent->transform();
        for (int i : path) at = at->getChild(i);
        return at->gameObject();
    }
    // Counts from the last child, which is 1; with ten children, 4 gives index 6. Another child
    // added at the end of the prefab would shift all four helpers below.
    GameObject* fromEnd(int back) const { return child(upgrade, {upgrade->transform().childCount() - back}); }
    GameObject* notice() const { return fromEnd(1); }
    GameObject* messageBox() const { return fromEnd(2); }
    GameObject* skipConfirm() const { return fromEnd(3); }
    GameObject* mapGroup() const { return fromEnd(4); }
    bool page(int i) const { return child(upgrade, {6, i})->activeSelf(); }

    // A segment counts as lit only when its colour is exactly white; any tint counts as dark.
    static int lit(const std::vector<Ref<Image>>& bars) {
        int n = 0;
        for (const auto& b : bars) n += b->color == Color::white() ? 1 : 0;
        return n;
    }
    /// The lit segments form a run from the first.
    static bool litFromStart(const std::vector<Ref<Image>>& bars) {
        // With n lit segments, exactly the first n must be the lit ones. Lit, dark, lit gives n =
        // 2, but segment 1 is dark, so the result is false. A bar with none lit passes.
        const int n = lit(bars);
        for (int i = 0; i < int(bars.size()); ++i)
            if ((bars[size_t(i)]->color == Color::white()) != (i < n)) return false;
        return true;
    }
    std::vector<std::string> prices() const {
        std::vector<std::string> out;
        for (const auto& t : screen->PriceTag) out.push_back(t->text);
        return out;
    }
    std::string total() const { return screen->TotalPriceTag->text; }

    // The engine owns these objects. They are set once in the constructor and stay the same for
    // the whole test, so opening the screen twice reuses one LevelUpPopup.
    GameObject* upgrade = nullptr;
    GameObject* reward = nullptr;
    LevelUpPopup* screen = nullptr;
    PreLevelUp* panel = nullptr;
    LevelScreen* map = nullptr;
};
