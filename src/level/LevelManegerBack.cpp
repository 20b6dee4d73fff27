// The back key in the game scene. One press does one thing: the first case that matches for the
// current game state. It acts on the key's release, as the start menu does, so the press that
// leaves the map for the start menu is not seen a second time by the menu.

#include "hero/Initialization.h"
#include "economy/LevelUpPopup.h"
#include "hero/MovementPlayer.h"
#include "level/CameraMovement.h"
#include "level/LevelManeger.h"
#include "level/Statemachine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "shell/LevelScreen.h"
#include "shell/SoundManeger.h"

namespace {

bool active(const Ref<GameObject>& panel) {
    GameObject* g = panel.get();
    return g && g->activeInHierarchy();
}

void hide(GameObject* g) {
    if (g) g->setActive(false);
}

GameObject* lastChild(GameObject* g) {
    if (!g) return nullptr;
    Transform& t = g->transform();
    return t.childCount() > 0 ? t.getChild(t.childCount() - 1)->gameObject() : nullptr;
}

GameObject* childFromEnd(GameObject* g, int back) {
    if (!g) return nullptr;
    Transform& t = g->transform();
    int index = t.childCount() - back;
    return index >= 0 ? t.getChild(index)->gameObject() : nullptr;
}

GameObject* upgradeScreen() {
    Initialization* i = Initialization::instance.get();
    return i ? i->LevelUpPopup.get() : nullptr;
}

} // namespace

void LevelManeger::BackUpdate() {
    if (!Input::getKeyUp(Key::Back)) return;
    switch (Statemachine::State()) {
    case GameState::InMap:
        backOnMap();
        break;
    case GameState::Paused:
        backPaused();
        break;
    case GameState::Playing:
        backPlaying();
        break;
    case GameState::Revive:
    case GameState::Resume:
        break; // both last only inside one state change
    }
}

void LevelManeger::backOnMap() {
    Log::trace("InMap");
    LevelScreen* map = LevelScreen::instance.get();
    if (active(BuyCoinsPopup)) return show(BuyCoinsPopup, false);
    if (closeShop()) return;
    if (map && active(map->StoryBoard)) return map->launch(0); // skips the intro into level 1
    if (active(FreeCoin)) return show(FreeCoin, false);
    if (active(SettingPopup)) return show(SettingPopup, false);
    if (GameObject* upgrade = upgradeScreen(); upgrade && upgrade->activeInHierarchy()) {
        // The not-enough-coins notice closes first; it counts when set active on its own.
        if (GameObject* notice = lastChild(upgrade); notice && notice->activeSelf()) return hide(notice);
        // Nothing chosen is kept: the next opening starts from the stored values.
        if (auto* screen = upgrade->getComponent<LevelUpPopup>()) screen->reset(1);
        return hide(upgrade);
    }
    Engine::current().scenes().loadScene(1);
}

void LevelManeger::backPaused() {
    MovementPlayer* h = hero();
    // The settings panel opened from the pause panel closes first; the level stays paused.
    if (active(SettingPopup)) return show(SettingPopup, false);
    if (h && h->alive) {
        show(PausePopUp, false);
        Log::trace("UnPause");
        resumeMusic(); // the pause stopped it; a silent level after resume would feel broken
        Statemachine::State(GameState::Resume);
        return;
    }
    if (active(GameOverMenu)) return leaveLostLevel();
    if (active(GameOverPopUp)) gameOverBack();
}

void LevelManeger::backPlaying() {
    Log::trace("Plying");
    MovementPlayer* h = hero();
    bool alive = h && h->alive;
    if (closeShop()) return;
    if (active(BuyCoinsPopup)) return show(BuyCoinsPopup, false);
    if (active(PausePopUp)) {
        show(PausePopUp, false);
        resumeMusic();
        Statemachine::State(GameState::Resume);
        return;
    }
    Initialization* i = init();
    if (i && active(i->PreLevelUpPopup)) {
        // The reward panel hands over to the upgrade screen's level-up page.
        show(i->PreLevelUpPopup, false);
        i->ShowLevelupWindow();
        return;
    }
    if (active(LevelCompletePop)) {
        show(LevelCompletePop, false);
        Statemachine::State(GameState::InMap);
        Map();
        return;
    }
    if (GameObject* upgrade = upgradeScreen(); upgrade && upgrade->activeInHierarchy()) {
        Log::trace("Initi33.......................");
        if (GameObject* notice = lastChild(upgrade); notice && notice->activeSelf()) return hide(notice);
        if (GameObject* confirm = childFromEnd(upgrade, 3); confirm && confirm->activeInHierarchy())
            return hide(confirm);
        // Play stands still under the level-up page, so back asks to skip as its close button
        // does; hiding the page alone would leave the game frozen.
        if (auto* screen = upgrade->getComponent<LevelUpPopup>()) return screen->reset(2);
        return hide(upgrade);
    }
    if (alive) {
        Log::trace("wd");
        show(PausePopUp, true);
        if (auto* music = getComponent<AudioSource>()) music->pause();
        Statemachine::State(GameState::Paused);
        return;
    }
    if (active(GameOverMenu)) return leaveLostLevel();
    // An open coin pack over the game-over panel was already closed above.
    if (active(GameOverPopUp)) gameOverBack();
}

void LevelManeger::resumeMusic() const {
    if (SoundManeger::settingOn(Progress::Key::Music))
        if (auto* music = getComponent<AudioSource>()) music->play();
}

bool LevelManeger::closeShop() const {
    GameObject* popup = ShopPopup.get();
    GameObject* window = popup && popup->transform().childCount() > 0 ? popup->transform().getChild(0)->gameObject() : nullptr;
    if (!window || !window->activeInHierarchy()) return false;
    // The message box over the shop closes before the shop itself.
    if (GameObject* message = lastChild(window); message && message->activeInHierarchy()) hide(message);
    else hide(window);
    return true;
}

void LevelManeger::leaveLostLevel() {
    Map();
    show(GameOverPopUp, false);
    show(GameOverMenu, false);
    Statemachine::State(GameState::InMap);
}

void LevelManeger::gameOverBack() {
    LevelScreen* map = LevelScreen::instance.get();
    if (map && active(map->Shop)) return hide(map->Shop.get());
    Log::trace("GameoverBack");
    if (!GameOverMenuNew) return leaveLostLevel();
    // Skips the countdown panel straight to the game-over menu.
    show(GameOverPopUp, false);
    show(GameOverMenu, true);
}
