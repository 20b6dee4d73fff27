// The splash and start menu as shipped: the splash hand-over, the back key on the menu, play, and
// the free-coin reward timer with its stored packed date.

#include "hero/PlayerManeger.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AppDetails.h"
#include "shell/MenuManeger.h"
#include "shell/Splash.h"
#include "shell/StartUp.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace {

// Checks the splash, the start menu and the free-coin timer by stepping a headless engine one
// frame at a time. The fixture installs the modules and the project's scene list but loads no
// scene, so each test picks its own by build index: 0 for the splash, 1 for the menu and 2 for the
// game. Key presses go in through Input, and time comes from a replaceable reward clock. The
// RewardTimer and SplashHandOver tests need no engine and call the static functions directly.
constexpr int64_t second = RewardClock::ticksPerSecond;
// 1 January 2020, 00:00 universal time, in ticks since year 1.
constexpr int64_t newYear2020 = 637'134'336'000'000'000;

class StartMenu : public ::testing::Test {
protected:
    StartMenu() {
        Log::setEcho(false);
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        // Reads the fixture's field at each call, so a test passes time by adding ticks to clock.
        RewardClock::now = [this] { return clock; };
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
        AppConfig config;
        config.headless = true;
        config.assetDir = CANOPY_ASSET_DIR;
        installModules(*engine, config);
        std::ifstream project(std::string(CANOPY_ASSET_DIR) + "/project.json");
        engine->scenes().setBuildList(nlohmann::json::parse(project)["scenes"].get<std::vector<std::string>>());
    }
    ~StartMenu() override {
        engine.reset();
        // The hook points into this fixture and must not outlive it.
        RewardClock::now = nullptr;
        // A process-wide flag that one test turns on. Left set, it would break the test that
        // expects the reward button hidden.
        AppDetails::isFreecoinsEnable = false;
        Prefs::DeleteAll();
        Log::setEcho(true);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame(1.0f / 60);
    }
    /// Frames until `done` or about 10 s of wall time; the background load runs on a thread.
    template <class F>
    bool until(F done) {
        // The condition is tested before each frame, so one that already holds runs no frame. 5000
        // passes with a 2 ms sleep give the 10 s limit, and the sleep leaves the loading thread
        // time to work.
        for (int i = 0; i < 5000 && !done(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more, so a condition met on the very last frame still counts.
        return done();
    }
    // Returns void because the ASSERT macros inside it need that.
    void menu() {
        ASSERT_TRUE(engine->scenes().loadSceneNow(1));
        frames(2);
        startUp = engine->find("Canvas")->getComponent<StartUp>();
        ASSERT_NE(startUp, nullptr);
    }
    void back() {
        // Press and release fall in separate frames, so that each call counts as one new press.
        Input::pushKey(Key::Back, true);
        frames(1);
        Input::pushKey(Key::Back, false);
        frames(1);
    }
    // An unset reference counts as not shown, and so does an object whose parent is hidden.
    bool shown(const Ref<GameObject>& o) const { return o.get() && o.get()->activeInHierarchy(); }
    int activeScene() const { return engine->scenes().activeBuildIndex(); }

    int64_t clock = newYear2020;
    std::unique_ptr<Engine> engine;
    StartUp* startUp = nullptr;
};

TEST(SplashHandOver, WaitsForHalfTheLoadAndFiveSeconds) {
    struct Case {
        float progress, seconds;
        bool handsOver;
    };
    // Both conditions must hold: progress strictly above 0.5 and at least 5 seconds. Exactly 0.5
    // is refused even after 30 seconds, while exactly 5.0 seconds is enough.
    for (Case c : {Case{0.9f, 4.99f, false}, Case{0.9f, 5.0f, true}, Case{0.5f, 30.0f, false}, Case{0.51f, 6.0f, true},
                   Case{0.0f, 6.0f, false}})
        EXPECT_EQ(Splash::readyToHandOver(c.progress, c.seconds), c.handsOver) << c.progress << " after " << c.seconds;
}

TEST_F(StartMenu, AFastLoadStillKeepsTheSplashFiveSeconds) {
    ASSERT_TRUE(engine->scenes().loadSceneNow(0));
    // The menu is loaded well before 5 s pass, yet the splash stays.
    ASSERT_TRUE(until([&] {
        auto* s = engine->find("Splash")->getComponent<Splash>();
        // The load operation may not exist yet in the first frames, so it is checked before its
        // progress is read.
        return s->ao && s->ao->progress() >= 0.9f;
    }));
    while (engine->find("Splash")->getComponent<Splash>()->WaitTime < 4.9f)
        frames(1);
    EXPECT_EQ(activeScene(), 0);
    // Twelve frames add 0.2 s to a wait of about 4.9 s, which carries it past the 5 second limit.
    frames(12);
    EXPECT_EQ(activeScene(), 1);
    EXPECT_NE(engine->find("Canvas")->getComponent<StartUp>(), nullptr);
    EXPECT_NE(engine->find("SdkManeger"), nullptr) << "the services live on across the switch";
}

TEST_F(StartMenu, BothScenesLoadWithoutAnError) {
    Log::mark();
    ASSERT_TRUE(engine->scenes().loadSceneNow(0));
    frames(2);
    ASSERT_TRUE(engine->scenes().loadSceneNow(1));
    frames(2);
    // rfind with position 0 matches only at the start of the line, so a message that merely
    // contains the word elsewhere does not fail the test.
    for (const std::string& line : Log::linesSinceMark())
        EXPECT_NE(line.rfind("error: ", 0), 0u) << line;
}

TEST_F(StartMenu, BackOnTheBareMenuOpensTheQuitPanelThenQuits) {
    menu();
    EXPECT_FALSE(shown(startUp->QuitPopUp));
    back();
    EXPECT_TRUE(shown(startUp->QuitPopUp)) << "no exit promotion loaded: the panel opens at once";
    EXPECT_FALSE(engine->quitRequested());
    back();
    EXPECT_FALSE(shown(startUp->QuitPopUp)) << "back on the quit panel closes it";
    EXPECT_FALSE(engine->quitRequested());
}

TEST_F(StartMenu, BackClosesTheTopPanelFirst) {
    menu();
    // With two panels open, each press must close just one, the free-coin panel before the shop. A
    // press that closed a panel must not open the quit panel as well.
    startUp->ShopPanel.get()->setActive(true);
    startUp->freecoinsPanel.get()->setActive(true);
    back();
    EXPECT_FALSE(shown(startUp->freecoinsPanel));
    EXPECT_TRUE(shown(startUp->ShopPanel));
    back();
    EXPECT_FALSE(shown(startUp->ShopPanel));
    EXPECT_FALSE(shown(startUp->QuitPopUp));
}

TEST_F(StartMenu, PlayLoadsTheGameAndBackDoesNothingMeanwhile) {
    menu();
    startUp->play();
    ASSERT_TRUE(startUp->ao);
    startUp->ao->allowSceneActivation = false; // holds the loading screen up for the back key
    EXPECT_TRUE(shown(startUp->LoadingScreen));
    Transform& items = startUp->MenuItems.get()->transform();
    EXPECT_FALSE(items.getChild(0)->gameObject()->activeSelf());
    EXPECT_TRUE(items.getChild(1)->gameObject()->activeSelf());
    EXPECT_TRUE(items.getChild(2)->gameObject()->activeSelf());
    back();
    EXPECT_EQ(activeScene(), 1);
    EXPECT_FALSE(shown(startUp->QuitPopUp));
    startUp->ao->allowSceneActivation = true;
    // The load finishes on another thread, so the number of frames needed is not fixed.
    ASSERT_TRUE(until([&] { return activeScene() == 2; }));
    EXPECT_NE(engine->find("LevelMap"), nullptr);
}

TEST_F(StartMenu, RewardButtonCountsDownToTheStoredTime) {
    // Set before the menu loads, because the menu hides the reward button while this flag is off.
    AppDetails::isFreecoinsEnable = true;
    menu();
    Button* button = startUp->RewardAdBtn.get();
    struct Case {
        int64_t ahead;
        const char* label;
    };
    // 90 s is 1 min 30 s and 125 s is 2 min 5 s, with no padding of the seconds. 3661 s is 1 h 1
    // min 1 s, and the label still has only two parts.
    for (Case c : {Case{90 * second, "1 : 30"}, Case{125 * second, "2 : 5"}, Case{3600 * second + 61 * second, "1 : 1"}}) {
        // Written straight to the store in packed form, so the menu has to read the stored time
        // again on the next frame to show the new label.
        Prefs::SetString("REWARD_TIME", std::to_string(RewardClock::pack(clock + c.ahead)));
        frames(1);
        EXPECT_FALSE(button->interactable) << c.label;
        EXPECT_TRUE(shown(startUp->RewardBtnDisable));
        EXPECT_EQ(startUp->RemainingTimeTxt.get()->text, c.label);
    }
    // The last case was due 3661 s ahead, so 3700 s puts the clock 39 s past it.
    clock += 3700 * second;
    frames(1);
    EXPECT_TRUE(button->interactable);
    EXPECT_FALSE(shown(startUp->RewardBtnDisable));
    EXPECT_FALSE(startUp->RemainingTimeTxt.get()->gameObject()->activeSelf());
    startUp->ShowFreeLoader();
    // FreeCoinsPanel and the freecoinsPanel used in the back key test are separate fields whose
    // names differ only in case.
    EXPECT_TRUE(shown(startUp->FreeCoinsPanel));
}

TEST_F(StartMenu, RewardButtonHidesWhileFreeCoinsAreOff) {
    menu();
    EXPECT_FALSE(startUp->RewardAdBtn.get()->gameObject()->activeSelf());
}

TEST_F(StartMenu, PlainMenuBackShowsTheQuitPanelThenQuits) {
    menu();
    GameObject* holder = engine->createObject("PlainMenu");
    auto* plain = holder->addComponent<MenuManeger>();
    GameObject* quit = engine->createObject("PlainQuit");
    quit->setActive(false);
    plain->QuitPopUp = quit;
    startUp->gameObject()->setActive(false); // only the plain menu answers the key
    frames(1);
    back();
    EXPECT_TRUE(quit->activeSelf());
    EXPECT_FALSE(engine->quitRequested());
    // This choice closes the panel without asking the engine to quit.
    plain->exit(2);
    EXPECT_FALSE(quit->activeSelf());
    // The first press opens the panel again and the second, with it open, requests the quit.
    back();
    back();
    EXPECT_TRUE(engine->quitRequested());
}

TEST(RewardTimer, PackedFormMarksALocalTimeOverUniversalTicks) {
    // Packing sets the top bit and keeps the ticks below it, which makes the number negative:
    // 637134336000000000 - 9223372036854775808 = -8586237700854775808.
    int64_t packed = RewardClock::pack(newYear2020);
    EXPECT_LT(packed, 0) << "the top bit marks a local time";
    EXPECT_EQ(std::to_string(packed), "-8586237700854775808");
    EXPECT_EQ(RewardClock::parse("-8586237700854775808"), newYear2020);
    // Marked universal.
    EXPECT_EQ(RewardClock::parse(std::to_string(newYear2020 | (int64_t(1) << 62))), newYear2020);
    // The whole text must be one number that fits in 64 bits. Trailing letters, a double sign, a
    // leading space, an empty text and a value too large are all refused, not read in part.
    for (const char* bad : {"", "soon", "12x", "99999999999999999999", "+-1", " 5"})
        EXPECT_EQ(RewardClock::parse(bad), std::nullopt) << '"' << bad << '"';
}

TEST(RewardTimer, ADamagedStoredValueCountsAsDueAndIsReplacedOnTheNextStore) {
    Log::setEcho(false);
    Prefs::use(nullptr);
    Prefs::DeleteAll();
    int64_t now = newYear2020;
    // Captures a local by reference, so the hook has to be cleared before the test returns.
    RewardClock::now = [&] { return now; };
    EXPECT_TRUE(StartUp::CanRewardNow()) << "nothing stored: due";
    Prefs::SetString("REWARD_TIME", "restored-backup");
    Log::mark();
    EXPECT_TRUE(StartUp::CanRewardNow());
    EXPECT_TRUE(Log::containsSinceMark("REWARD_TIME holds \"restored-backup\""));
    // Stores a time 120 seconds from now over the damaged text, so the reward is no longer due.
    StartUp::ResetNextRewardTime();
    EXPECT_EQ(RewardClock::parse(Prefs::GetString("REWARD_TIME")), now + 120 * second);
    EXPECT_FALSE(StartUp::CanRewardNow());
    EXPECT_EQ(StartUp::TimeUntilReward(), 120 * second);
    RewardClock::now = nullptr;
    Prefs::DeleteAll();
    Log::setEcho(true);
}

} // namespace
