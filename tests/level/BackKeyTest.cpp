// The back key in the game scene: for each game state and set of open panels, what one press does.

#include "LevelFixture.h"

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "shell/LevelScreen.h"

#include <functional>
#include <memory>
#include <ostream>

namespace {

// The clip loops so that the music cannot run out during a test; when a check finds it silent, the
// cause is a pause and not the end of the sound.
std::shared_ptr<AudioClip> tone() {
    auto clip = std::make_shared<AudioClip>();
    clip->setSamples(std::vector<int16_t>(AudioClip::sampleRate, 1000)); // 1 s
    clip->loops = true;
    return clip;
}

// Builds the game scene's panels and sends real key events through the engine, so a test sees what
// a player's press would do. A test opens panels by hand, calls back() and reads which panels,
// state and scene are left. The constructor ends on the map; play() and lose() lead on from there.
class BackKey : public LevelFixture {
public:
    // The table's rows reach these from outside the fixture.
    using LevelFixture::engine, LevelFixture::level, LevelFixture::pause, LevelFixture::music, LevelFixture::hero,
        LevelFixture::gameOver, LevelFixture::gameOverMenu, LevelFixture::levelComplete, LevelFixture::settingPop;

    BackKey() {
        // Without an input system in the engine the pushed keys would not reach the game.
        engine->addSystem(std::make_unique<InputSystem>(false));
        // Three entries make build index 1 exist. The checks compare only the index, so the same
        // scene file can serve for all of them.
        engine->scenes().setBuildList({"Menu.json", "Menu.json", "Menu.json"});
        GameObject* popups = levelComplete->transform().parent()->gameObject();
        // The panels that start closed are created with false, so each test opens just the ones it
        // needs.
        buyCoins = child(popups, "BuyCoinsPopup", false);
        freeCoin = child(popups, "FreeCoin", false);
        shopPopup = child(popups, "ShopPopup");
        // The shop counts as open when this window is active; its parent ShopPopup stays active
        // throughout. Tests therefore switch the window, not the parent.
        shopWindow = child(shopPopup, "Window", false);
        child(shopWindow, "Packs");
        // The message, like SkipConfirm and NotEnoughCoins below, is not assigned to any
        // component's field here. The game has to reach it through its parent panel, so keep the
        // names and the order of these children.
        shopMessage = child(shopWindow, "Message", false);
        upgrade = child(popups, "LevelUpPopup", false);
        child(upgrade, "Rows");
        skipConfirm = child(upgrade, "SkipConfirm", false);
        child(upgrade, "Close");
        coinsNotice = child(upgrade, "NotEnoughCoins", false);
        preLevelUp = child(popups, "PreLevelUpPopup", false);
        storyBoard = child(mapScreen, "StoryBoard", false);
        mapShop = child(popups, "ShopMenu", false); // opened from the map and from the game-over panel

        // The references are filled in before the frame at the end of the constructor, because the
        // map's set-up runs in that frame.
        level->BuyCoinsPopup = buyCoins;
        level->FreeCoin = freeCoin;
        level->ShopPopup = shopPopup;
        init->LevelUpPopup = upgrade;
        init->PreLevelUpPopup = preLevelUp;
        map = mapScreen->addComponent<LevelScreen>();
        map->StoryBoard = storyBoard;
        map->Shop = mapShop;
        map->Obj = cameraMovement;
        frames(1); // the map's set-up: the game opens on the map
    }

    // Press and release each get a frame of their own, so the game sees the key down before it
    // sees it go up. The action comes with the release, so its result is there when this returns.
    void back() {
        Input::pushKey(Key::Back, true);
        frames(1);
        Input::pushKey(Key::Back, false);
        frames(1);
    }
    /// A level running with its music, as the map's level button leaves it.
    void play() {
        map->launch(0);
        frames(1);
        // The music is started here whatever the Music setting says. In the rows that store Music
        // as 1, which is off, silence after a resume therefore means that the resume left the
        // music paused.
        music->clip = {"tone", tone()};
        music->play();
    }
    // A lost level has no game state of its own: the state stays Playing, and the dead hero and
    // the open panel mark the loss. The panel is opened directly, so no death has to be played
    // out.
    void lose() {
        play();
        hero->alive = false;
        gameOver->setActive(true);
    }
    int activeScene() const { return engine->scenes().activeBuildIndex(); }
    // Both are needed: the state could change while the map's screen stays hidden, or the other
    // way round.
    bool onMap() const { return Statemachine::State() == GameState::InMap && mapScreen->activeSelf(); }

    GameObject *buyCoins = nullptr, *freeCoin = nullptr, *shopPopup = nullptr, *shopWindow = nullptr,
               *shopMessage = nullptr, *upgrade = nullptr, *skipConfirm = nullptr, *coinsNotice = nullptr,
               *preLevelUp = nullptr, *storyBoard = nullptr, *mapShop = nullptr;
    LevelScreen* map = nullptr;
};

// The table is built before any fixture exists, so a row cannot capture one; both steps receive
// the running fixture as an argument.
struct Case {
    const char* name;
    std::function<void(BackKey&)> arrange;
    std::function<void(BackKey&)> check;
};
// GoogleTest finds this by its name and prints the row's name in a failure instead of the bytes of
// the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Only the table needs a parameter, so it gets a class of its own and BackKey stays usable with
// plain TEST_F.
class Row : public BackKey, public ::testing::WithParamInterface<Case> {};

// Wraps statements in a lambda over the fixture t. Commas inside parentheses are fine, but a bare
// one, as in a declaration of two variables, would split the macro's argument. An empty body is
// allowed, hence maybe_unused.
#define ON(body) []([[maybe_unused]] BackKey & t) { body; }

// Rows with two panels open fix the order: one press closes the first and must leave the other. On
// the map, buy-coins goes before settings; in a running level, the shop window goes before
// buy-coins, and the coins notice before the skip question, which goes before the upgrade panel
// itself. Checks that the scene is not 1, or that the pause panel is closed, show that the same
// press did not also fall through to the action of the bare screen.
const Case rows[] = {
    // On the map: the top panel closes; the bare map leaves for the start menu.
    {"MapBuyCoins", ON(t.buyCoins->setActive(true); t.settingPop->setActive(true)),
     ON(EXPECT_FALSE(t.buyCoins->activeSelf()); EXPECT_TRUE(t.settingPop->activeSelf()))},
    {"MapShopMessage", ON(t.shopWindow->setActive(true); t.shopMessage->setActive(true)),
     ON(EXPECT_FALSE(t.shopMessage->activeSelf()); EXPECT_TRUE(t.shopWindow->activeSelf()))},
    {"MapShop", ON(t.shopWindow->setActive(true)), ON(EXPECT_FALSE(t.shopWindow->activeSelf()))},
    {"MapIntroStartsLevelOne", ON(t.storyBoard->setActive(true)),
     ON(EXPECT_FALSE(t.storyBoard->activeSelf()); EXPECT_EQ(Statemachine::State(), GameState::Playing);
        EXPECT_EQ(LevelManeger::CurrentLevel, 0); EXPECT_NE(t.level->CurrentLevelClone.get(), nullptr))},
    {"MapFreeCoin", ON(t.freeCoin->setActive(true); t.settingPop->setActive(true)),
     ON(EXPECT_FALSE(t.freeCoin->activeSelf()); EXPECT_TRUE(t.settingPop->activeSelf()))},
    {"MapSettings", ON(t.settingPop->setActive(true)),
     ON(EXPECT_FALSE(t.settingPop->activeSelf()); EXPECT_TRUE(t.onMap()); EXPECT_NE(t.activeScene(), 1))},
    {"MapUpgradeNotice", ON(t.upgrade->setActive(true); t.coinsNotice->setActive(true)),
     ON(EXPECT_FALSE(t.coinsNotice->activeSelf()); EXPECT_TRUE(t.upgrade->activeSelf()))},
    {"MapUpgrade", ON(t.upgrade->setActive(true)),
     ON(EXPECT_FALSE(t.upgrade->activeSelf()); EXPECT_NE(t.activeScene(), 1))},
    {"BareMapLeavesForStartMenu", ON(), ON(EXPECT_EQ(t.activeScene(), 1))},

    // A running level.
    {"PlayingPauses", ON(t.play()),
     ON(EXPECT_TRUE(t.pause->activeSelf()); EXPECT_EQ(Statemachine::State(), GameState::Paused);
        EXPECT_EQ(t.engine->timeScale(), 0.0f); EXPECT_TRUE(t.music->isPaused()))},
    {"PlayingShopFirst", ON(t.play(); t.shopWindow->setActive(true); t.buyCoins->setActive(true)),
     ON(EXPECT_FALSE(t.shopWindow->activeSelf()); EXPECT_TRUE(t.buyCoins->activeSelf());
        EXPECT_EQ(Statemachine::State(), GameState::Playing))},
    {"PlayingBuyCoins", ON(t.play(); t.buyCoins->setActive(true)),
     ON(EXPECT_FALSE(t.buyCoins->activeSelf()); EXPECT_FALSE(t.pause->activeSelf()))},
    {"PlayingPausePanelResumesWithMusic", ON(t.play(); t.music->pause(); t.pause->setActive(true)),
     ON(EXPECT_FALSE(t.pause->activeSelf()); EXPECT_TRUE(t.music->isPlaying());
        EXPECT_EQ(Statemachine::State(), GameState::Playing))},
    {"PlayingPausePanelMusicOff", ON(Prefs::SetInt("Music", 1); t.play(); t.music->pause(); t.pause->setActive(true)),
     ON(EXPECT_FALSE(t.pause->activeSelf()); EXPECT_FALSE(t.music->isPlaying()))},
    {"PlayingRewardPanelOpensUpgrade", ON(t.play(); t.preLevelUp->setActive(true)),
     ON(EXPECT_FALSE(t.preLevelUp->activeSelf()); EXPECT_TRUE(t.upgrade->activeSelf());
        EXPECT_FALSE(t.pause->activeSelf()))},
    {"LevelCompleteGoesToMap", ON(t.play(); t.levelComplete->setActive(true)),
     ON(EXPECT_FALSE(t.levelComplete->activeSelf()); EXPECT_TRUE(t.onMap());
        EXPECT_EQ(t.level->CurrentLevelClone.get(), nullptr); EXPECT_EQ(LevelManeger::CurrentLevel, 0))},
    {"PlayingUpgradeNotice", ON(t.play(); t.upgrade->setActive(true); t.coinsNotice->setActive(true); t.skipConfirm->setActive(true)),
     ON(EXPECT_FALSE(t.coinsNotice->activeSelf()); EXPECT_TRUE(t.skipConfirm->activeSelf()))},
    {"PlayingUpgradeSkipConfirm", ON(t.play(); t.upgrade->setActive(true); t.skipConfirm->setActive(true)),
     ON(EXPECT_FALSE(t.skipConfirm->activeSelf()); EXPECT_TRUE(t.upgrade->activeSelf()))},
    {"PlayingUpgrade", ON(t.play(); t.upgrade->setActive(true)),
     ON(EXPECT_FALSE(t.upgrade->activeSelf()); EXPECT_FALSE(t.pause->activeSelf()))},

    // A lost level.
    {"GameOverMenuGoesToMap", ON(t.lose(); t.gameOver->setActive(false); t.gameOverMenu->setActive(true)),
     ON(EXPECT_TRUE(t.onMap()); EXPECT_FALSE(t.gameOverMenu->activeSelf()); EXPECT_TRUE(t.hero->alive))},
    {"GameOverPanelGoesToMap", ON(t.lose()),
     ON(EXPECT_TRUE(t.onMap()); EXPECT_FALSE(t.gameOver->activeSelf()))},
    {"CountdownPanelSkipsToMenu", ON(t.level->GameOverMenuNew = true; t.lose()),
     ON(EXPECT_FALSE(t.gameOver->activeSelf()); EXPECT_TRUE(t.gameOverMenu->activeSelf());
        EXPECT_EQ(Statemachine::State(), GameState::Playing))},
    {"GameOverShopCloses", ON(t.lose(); t.mapShop->setActive(true)),
     ON(EXPECT_FALSE(t.mapShop->activeSelf()); EXPECT_TRUE(t.gameOver->activeSelf()))},
    {"GameOverBuyCoinsCloses", ON(t.lose(); t.buyCoins->setActive(true)),
     ON(EXPECT_FALSE(t.buyCoins->activeSelf()); EXPECT_TRUE(t.gameOver->activeSelf()))},

    // Paused.
    {"PausedResumes", ON(t.play(); t.back()),
     ON(EXPECT_FALSE(t.pause->activeSelf()); EXPECT_EQ(Statemachine::State(), GameState::Playing);
        EXPECT_EQ(t.engine->timeScale(), 1.0f); EXPECT_TRUE(t.music->isPlaying()))},
    {"PausedResumesMusicOff", ON(Prefs::SetInt("Music", 1); t.play(); t.back()),
     ON(EXPECT_EQ(Statemachine::State(), GameState::Playing); EXPECT_FALSE(t.music->isPlaying()))},
    {"PausedLostLevelGoesToMap",
     ON(t.lose(); t.gameOver->setActive(false); t.gameOverMenu->setActive(true); Statemachine::State(GameState::Paused)),
     ON(EXPECT_TRUE(t.onMap()); EXPECT_EQ(t.engine->timeScale(), 1.0f))},
    {"PausedCountdownPanelSkipsToMenu",
     ON(t.level->GameOverMenuNew = true; t.lose(); Statemachine::State(GameState::Paused)),
     ON(EXPECT_FALSE(t.gameOver->activeSelf()); EXPECT_TRUE(t.gameOverMenu->activeSelf()))},
};

#undef ON

// Each row runs on a newly built fixture, so the rows do not depend on their order.
TEST_P(Row, OnePressDoesTheFirstMatchingThing) {
    GetParam().arrange(*this);
    // Rows that begin paused may already have pressed the key once in arrange; for those this is
    // the second press.
    back();
    GetParam().check(*this);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(BackKey, Row, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// With the countdown panel two presses are needed: the first only skips to the menu, the second
// leaves for the map.
TEST_F(BackKey, CountdownPanelThenMenuThenMap) {
    level->GameOverMenuNew = true;
    lose();
    // Marked after the loss is set up, so the log line below has to come from the press.
    Log::mark();
    back();
    EXPECT_TRUE(gameOverMenu->activeSelf());
    EXPECT_TRUE(Log::containsSinceMark("GameoverBack"));
    back();
    EXPECT_TRUE(onMap());
    EXPECT_FALSE(gameOverMenu->activeSelf());
}

// The third press shows that a resume leaves nothing behind that would block the next pause.
TEST_F(BackKey, PauseThenResumeThenPause) {
    play();
    back();
    EXPECT_EQ(Statemachine::State(), GameState::Paused);
    back();
    EXPECT_EQ(Statemachine::State(), GameState::Playing);
    EXPECT_TRUE(music->isPlaying());
    back();
    EXPECT_EQ(Statemachine::State(), GameState::Paused);
}

TEST_F(BackKey, HoldingTheKeyActsOnceOnRelease) {
    play();
    Input::pushKey(Key::Back, true);
    // Five frames with the key down must change nothing: neither the press nor the holding acts.
    frames(5);
    EXPECT_EQ(Statemachine::State(), GameState::Playing);
    Input::pushKey(Key::Back, false);
    frames(1);
    EXPECT_EQ(Statemachine::State(), GameState::Paused);
    // If the release were still seen in later frames, the game would flip back to Playing; it has
    // to stay paused.
    frames(5);
    EXPECT_EQ(Statemachine::State(), GameState::Paused);
}

} // namespace
