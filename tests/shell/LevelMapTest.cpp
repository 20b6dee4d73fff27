// The level map in the shipped game scene: world pages chosen from the unlocked level, page
// buttons, the intro strip before level 1, the end-of-game notice and the free-coin countdown.

#include "../hero/HeroFixture.h"
#include "level/LevelManeger.h"
#include "level/Statemachine.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/core/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shell/LevelScreen.h"
#include "shell/StartUp.h"
#include "shell/StoryBoard.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Boots a headless engine on the game's own assets, loads the scene at build index 2 and drives
// the LevelScreen found there. Tests set up unlocked levels, level lists or world pages, then
// reopen the map or call its page and launch actions, and read the result from CurrentWorld, the
// active flags of the pages and buttons, and the Statemachine state. Settings, player progress and
// the reward clock are shared by the whole process, so the fixture resets them both before and
// after each test.
class LevelMap : public ::testing::Test {
protected:
    LevelMap() {
        Log::setEcho(false);
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        resetPlayerManeger();
        // The hook reads the fixture's own clock, so a test moves time just by changing that field
        // and no countdown depends on the machine's time.
        RewardClock::now = [this] { return clock; };
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
        AppConfig config;
        config.headless = true;
        config.assetDir = CANOPY_ASSET_DIR;
        installModules(*engine, config);
        std::ifstream project(std::string(CANOPY_ASSET_DIR) + "/project.json");
        engine->scenes().setBuildList(nlohmann::json::parse(project)["scenes"].get<std::vector<std::string>>());
        // ASSERT macros return from the function and so cannot be used in a constructor. A failed
        // load is recorded here, and tests that assert on map then stop before using it.
        EXPECT_TRUE(engine->scenes().loadSceneNow(2));
        frames(3);
        map = LevelScreen::instance.get();
    }
    ~LevelMap() override {
        // The engine goes first, while the clock hook and player state are still in place for
        // whatever its objects do as they are destroyed.
        engine.reset();
        // The hook captured this fixture, so leaving it set would keep a dangling pointer for
        // later tests.
        RewardClock::now = nullptr;
        resetPlayerManeger();
        Prefs::DeleteAll();
        Log::setEcho(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame(1.0f / 60);
    }
    GameObject* made(const std::string& name, GameObject* parent) {
        GameObject* g = engine->createObject(name);
        g->transform().setParent(&parent->transform(), false);
        return g;
    }
    /// Three world pages with page buttons, as scene data would give them, and their levels.
    void pages() {
        // Thirty levels fill three pages of ten. The list has to be long enough because the map
        // does not offer a page whose levels do not exist.
        if (LevelManeger* level = LevelManeger::instance.get()) level->Levels.resize(30);
        map->Worlds.clear();
        for (int i = 0; i < 3; ++i) {
            GameObject* page = made("Page" + std::to_string(i), map->gameObject());
            // Only the first page starts active, in step with CurrentWorld being set to 0 below.
            page->setActive(i == 0);
            map->Worlds.push_back(page);
        }
        map->NextWorldBtn = made("Next", map->gameObject());
        map->PreWorldBtn = made("Previous", map->gameObject());
        map->CurrentWorld = 0;
    }
    void reopen() {
        // The map chooses its page and buttons when it is activated, so switching it off and on
        // makes it read the current unlocked level and level list again.
        map->gameObject()->setActive(false);
        map->gameObject()->setActive(true);
    }
    std::vector<bool> shownPages() const {
        std::vector<bool> out;
        for (auto& w : map->Worlds)
            out.push_back(w.get()->activeSelf());
        return out;
    }

    // Ticks for the start of 1 January 2020, universal time, the same value as newYear2020 in the
    // start menu tests.
    int64_t clock = 637'134'336'000'000'000;
    std::unique_ptr<Engine> engine;
    // Owned by the scene, so it is valid only while the engine lives.
    LevelScreen* map = nullptr;
};

TEST_F(LevelMap, OpensOnTheWorldOfTheHighestUnlockedLevel) {
    ASSERT_NE(map, nullptr);
    pages();
    struct Case {
        int unlocked, page;
        bool previous, next;
    };
    // LevelUnlocked is a zero-based index and the page is that index divided by ten: 14 gives page
    // 1 and 25 gives page 2, while 9 is the last index still on page 0. The final case goes from
    // page 2 back to page 0, so reopening must also hide a later page.
    for (Case c : {Case{0, 0, false, true}, Case{14, 1, true, true}, Case{25, 2, true, false}, Case{9, 0, false, true}}) {
        PlayerManeger::LevelUnlocked = c.unlocked;
        reopen();
        EXPECT_EQ(map->CurrentWorld, c.page) << c.unlocked;
        std::vector<bool> want(3, false);
        want[size_t(c.page)] = true;
        EXPECT_EQ(shownPages(), want) << c.unlocked;
        EXPECT_EQ(map->PreWorldBtn.get()->activeSelf(), c.previous) << c.unlocked;
        EXPECT_EQ(map->NextWorldBtn.get()->activeSelf(), c.next) << c.unlocked;
    }
    // Past the last page (more levels unlocked than this build has worlds for): the last page.
    map->changeWorld(1);
    // Index 45 would give page 4, which is held to the last page, 2. The previous case ended on
    // page 0, so the 2 expected below has to come from this reopening.
    PlayerManeger::LevelUnlocked = 45;
    reopen();
    EXPECT_EQ(map->CurrentWorld, 2);
    EXPECT_EQ(shownPages(), (std::vector<bool>{false, false, true}));
}

TEST_F(LevelMap, AfterTheLastLevelOfTheOnlyWorldItsPageStays) {
    ASSERT_NE(map, nullptr);
    pages();
    // The level list keeps its 30 entries, so here it is the number of pages that limits the
    // choice.
    map->Worlds.resize(1);
    // Level 10 finished unlocks index 10, the first level of a world this build does not have.
    for (int unlocked : {10, 19, 30}) {
        // These indexes would give pages 1, 1 and 3, all past the only page, 0. Without the limit
        // the map would open with no page showing.
        PlayerManeger::LevelUnlocked = unlocked;
        reopen();
        EXPECT_EQ(map->CurrentWorld, 0) << unlocked;
        EXPECT_TRUE(map->Worlds[0].get()->activeSelf()) << unlocked;
        EXPECT_FALSE(map->PreWorldBtn.get()->activeSelf()) << unlocked;
        EXPECT_FALSE(map->NextWorldBtn.get()->activeSelf()) << unlocked;
    }
}

TEST_F(LevelMap, TheComingSoonButtonStandsOnlyOnThePageWhereTheGameEnds) {
    ASSERT_NE(map, nullptr);
    pages();
    LevelManeger* level = LevelManeger::instance.get();
    ASSERT_NE(level, nullptr);
    GameObject* first = made("Coming", map->Worlds[0].get());
    GameObject* last = made("Coming", map->Worlds[2].get());
    const int final = level->FinalLevel;
    struct Case {
        int finalLevel;
        bool first, last;
    };
    // The game ends after level 10, after a level of world 3, after level 30.
    for (Case c : {Case{11, true, false}, Case{25, false, false}, Case{31, false, true}}) {
        // FinalLevel is one more than the last playable level. With 11 the game ends after level
        // 10, which fills page 0, and with 31 after level 30, which fills page 2. With 25 it ends
        // partway through the third page, so neither button stands.
        level->FinalLevel = c.finalLevel;
        reopen();
        EXPECT_EQ(first->activeSelf(), c.first) << c.finalLevel;
        EXPECT_EQ(last->activeSelf(), c.last) << c.finalLevel;
    }
    level->FinalLevel = final;
}

TEST_F(LevelMap, PageButtonsStopAtBothEnds) {
    pages();
    // Action 2 goes to the next page and action 1 to the previous one, so two calls lead from page
    // 0 to page 2.
    map->changeWorld(2);
    map->changeWorld(2);
    EXPECT_EQ(shownPages(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(map->NextWorldBtn.get()->activeSelf());
    map->changeWorld(2);
    EXPECT_EQ(map->CurrentWorld, 2);
    // A number that is neither action leaves the page alone.
    map->changeWorld(7);
    EXPECT_EQ(map->CurrentWorld, 2);
    map->changeWorld(1);
    map->changeWorld(1);
    EXPECT_EQ(shownPages(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(map->PreWorldBtn.get()->activeSelf());
    EXPECT_TRUE(map->NextWorldBtn.get()->activeSelf());
}

TEST_F(LevelMap, LevelOneRunsTheIntroStripFirst) {
    GameObject* strip = made("Story", map->gameObject());
    // Hidden before the component is added, so that launching the level is what shows the strip.
    strip->setActive(false);
    auto* story = strip->addComponent<StoryBoard>();
    // Eight panels make two pages of four: 0 to 3, then 4 to 7.
    for (int i = 0; i < 8; ++i)
        story->BoardSlots.push_back(made("Panel" + std::to_string(i), strip));
    map->StoryBoard = strip;
    map->LaunchLevel(0);
    EXPECT_TRUE(strip->activeSelf());
    EXPECT_EQ(Statemachine::State(), GameState::InMap) << "no level yet";
    EXPECT_FALSE(map->CoinText.get()->transform().parent()->gameObject()->activeSelf());
    auto shown = [&] {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i)
            if (story->BoardSlots[size_t(i)].get()->activeSelf()) out.push_back(i);
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<int>{0}));
    // Panel 0 is already up when the strip opens, so three steps complete the first page.
    for (int i = 0; i < 3; ++i)
        story->Next();
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3}));
    story->Next();
    EXPECT_EQ(shown(), (std::vector<int>{4})) << "the second page replaces the first";
    for (int i = 0; i < 3; ++i)
        story->Next();
    EXPECT_EQ(story->Index, 7);
    EXPECT_EQ(Statemachine::State(), GameState::InMap);
    // The eighth step in all, taken from the last panel, 7. There is nothing left to show, so it
    // starts the level.
    story->Next();
    EXPECT_EQ(Statemachine::State(), GameState::Playing);
    EXPECT_EQ(LevelManeger::CurrentLevel, 0);
    EXPECT_FALSE(strip->activeSelf());
    EXPECT_FALSE(map->gameObject()->activeSelf());

    // The strip starts over when shown again, and skip starts the level at once.
    LevelManeger::instance.get()->Map();
    frames(2);
    map->LaunchLevel(0);
    // The first run ended with the second page showing, so starting over has to hide those panels
    // as well as show panel 0.
    EXPECT_EQ(shown(), (std::vector<int>{0}));
    story->Skip();
    EXPECT_EQ(Statemachine::State(), GameState::Playing);
}

TEST_F(LevelMap, TheButtonAfterTheLastLevelShowsTheEndOfGameNotice) {
    LevelManeger* level = LevelManeger::instance.get();
    ASSERT_NE(level, nullptr);
    // FinalLevel must be above 1, or the index launched below would be 0, which runs the intro
    // strip instead.
    ASSERT_GT(level->FinalLevel, 1);
    // LaunchLevel takes a zero-based index. If FinalLevel is 11, the last level is 10 at index 9,
    // and index 10 is the button after it.
    map->LaunchLevel(level->FinalLevel - 1);
    GameObject* panel = level->GameCompletePopUp.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(panel->getComponentInChildren<Text>(true)->text, " More Levels Coming Soon");
    EXPECT_EQ(Statemachine::State(), GameState::InMap);
    EXPECT_TRUE(map->gameObject()->activeSelf());
}

TEST_F(LevelMap, FreeCoinButtonCountsDown) {
    GameObject* button = made("FreeCoins", map->gameObject());
    map->RewardAdBtn = button->addComponent<Button>();
    map->RewardBtnDisable = made("Waiting", button);
    GameObject* label = made("Countdown", button);
    map->RemainingTimeTxt = label->addComponent<Text>();
    // 125 seconds ahead is 2 minutes 5 seconds. The label reads "2 : 5" because the seconds are
    // not padded to two digits.
    StartUp::StoreNextRewardTime(clock + 125 * RewardClock::ticksPerSecond);
    frames(1);
    EXPECT_EQ(map->RemainingTimeTxt.get()->text, "2 : 5");
    EXPECT_FALSE(map->RewardAdBtn.get()->interactable);
    EXPECT_TRUE(map->RewardBtnDisable.get()->activeSelf());
    // One second past the stored time, so the next frame frees the button and hides the label.
    clock += 126 * RewardClock::ticksPerSecond;
    frames(1);
    EXPECT_TRUE(map->RewardAdBtn.get()->interactable);
    EXPECT_FALSE(label->activeSelf());
}

TEST_F(LevelMap, ShowsTheScenesLaterWorldPagesOnceTheirLevelsExist) {
    ASSERT_NE(map, nullptr);
    LevelManeger* level = LevelManeger::instance.get();
    ASSERT_NE(level, nullptr);
    // This test uses the pages and buttons stored in the scene, not the ones pages() makes, so it
    // also checks the scene data.
    ASSERT_EQ(map->Worlds.size(), 3u) << "the scene carries three world pages";
    auto button = [](int number) {
        GameObject* b = GameObject::Find("Level" + std::to_string(number));
        return b ? b->getComponent<Button>() : nullptr;
    };
    // A store with level 15 the highest unlocked (index 14).
    PlayerManeger::LevelUnlocked = 14;
    const size_t shipped = level->Levels.size();
    // The shipped level count decides whether this part runs, so the test holds both before and
    // after the second world's levels are added.
    if (shipped < 15) {
        // While this build ends before level 11, the second world's page is not offered.
        reopen();
        EXPECT_EQ(map->CurrentWorld, 0);
        EXPECT_EQ(shownPages(), (std::vector<bool>{true, false, false}));
        EXPECT_FALSE(map->NextWorldBtn.get()->activeSelf());
        map->changeWorld(2);
        EXPECT_EQ(map->CurrentWorld, 0) << "the next-page action leads to no page without levels";
        level->Levels.resize(15); // as once levels 11 to 15 are in the build
    }
    reopen();
    EXPECT_EQ(map->CurrentWorld, 1);
    EXPECT_EQ(shownPages(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(map->PreWorldBtn.get()->activeSelf());
    // The third page needs a level beyond the first twenty. With the list at 15 entries the button
    // stays hidden.
    EXPECT_EQ(map->NextWorldBtn.get()->activeSelf(), level->Levels.size() > 20);
    for (int n = 11; n <= 20; ++n) {
        Button* b = button(n);
        ASSERT_NE(b, nullptr) << "level " << n;
        // Level n has index n - 1, so with index 14 unlocked level 15 can be pressed and level 16
        // cannot. Locked buttons remain visible.
        EXPECT_EQ(b->interactable, n <= 15) << "level " << n;
        EXPECT_TRUE(b->gameObject()->activeInHierarchy()) << "level " << n;
    }
    level->Levels.resize(shipped);
}

} // namespace
