/*
 * Drives the world map: picks the page of level buttons to show, starts levels and opens the
 * panels around the map. start does the full set-up, and onEnable repeats the parts that go stale
 * whenever the map comes back. A level button goes through LaunchLevel, which may divert to the
 * intro or the closing notice and otherwise reaches launch; that switches the HUD, the hero and
 * the game state over before it hides the map's own object. CurrentWorld is shared by the paging
 * methods, and pageCount bounds the pages they offer.
 */
#include "shell/LevelScreen.h"
#include "level/Singles.h"

#include "economy/ShopScreen.h"
#include "hero/PlayerManeger.h"
#include "level/CameraMovement.h"
#include "level/LevelManeger.h"
#include "level/Statemachine.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Text.h"
#include "hero/Initialization.h"
#include "platform/ui/Button.h"
#include "shell/SoundManeger.h"
#include "shell/StartUp.h"

#include <algorithm>
#include <string>

REFLECT_COMPONENT(LevelScreen) {
    t.field("objects", &LevelScreen::objects);
    t.field("CoinText", &LevelScreen::CoinText);
    t.field("Obj", &LevelScreen::Obj);
    t.field("StoryBoard", &LevelScreen::StoryBoard);
    t.field("Worlds", &LevelScreen::Worlds);
    t.field("CurrentWorld", &LevelScreen::CurrentWorld);
    t.field("NextWorldBtn", &LevelScreen::NextWorldBtn);
    t.field("PreWorldBtn", &LevelScreen::PreWorldBtn);
    t.staticField("instance", &LevelScreen::instance);
    t.field("Shop", &LevelScreen::Shop);
    t.field("Settings", &LevelScreen::Settings);
    t.field("LevelUpPop", &LevelScreen::LevelUpPop);
    t.field("PurchaseResultFreeLoader", &LevelScreen::PurchaseResultFreeLoader);
    t.field("RewardBtnDisable", &LevelScreen::RewardBtnDisable);
    t.field("RewardAdBtn", &LevelScreen::RewardAdBtn);
    t.field("RemainingTimeTxt", &LevelScreen::RemainingTimeTxt);
    t.handler("changeWorld", &LevelScreen::changeWorld);
    t.handler("LaunchLevel", &LevelScreen::LaunchLevel);
    t.handler("launch", &LevelScreen::launch);
    t.handler("TrigerShop", &LevelScreen::TrigerShop);
    t.handler("TrigerPowerupSettings", &LevelScreen::TrigerPowerupSettings);
    t.handler("TrigerSettings", &LevelScreen::TrigerSettings);
    t.handler("ShowFreeLoader", &LevelScreen::ShowFreeLoader);
    t.handler("PurchasePopupFreeLoader", &LevelScreen::PurchasePopupFreeLoader);
}

namespace {

void setHeroKinematic(CameraMovement* camera, bool on) {
    if (!camera) return;
    if (GameObject* hero = camera->player.get())
        if (auto* body = hero->getComponent<Rigidbody>()) body->isKinematic = on;
}

} // namespace

void LevelScreen::start() {
    started_ = true;
    chooseWorld();
    instance = this;
    Obj = Singles::camera();
    Statemachine::State(GameState::InMap);
    // Keeps physics from moving the hero while the map is up, until launch releases him. It reads
    // Obj, so it has to follow the line that fills it.
    setHeroKinematic(Obj.get(), true);
    for (auto& o : objects)
        if (GameObject* g = o.get()) g->setActive(false);
    showCoins(std::to_string(PlayerManeger::TotalCoins));
    if (CameraMovement* camera = Obj.get())
        if (GameObject* bg = camera->BG.get()) bg->setActive(false);
    if (SoundManeger* sound = SoundManeger::find()) sound->PlayMusic(0);
}

void LevelScreen::onEnable() {
    // The first enable comes before start, which does the same set-up with more.
    if (!started_) return;
    // A level may have been unlocked since the map was last shown, so the page is chosen afresh; a
    // page the player had browsed to is not kept.
    chooseWorld();
    showCoins(std::to_string(PlayerManeger::TotalCoins));
    for (auto& o : objects)
        if (GameObject* g = o.get()) g->setActive(false);
    if (Initialization* init = Singles::hud()) init->LoadLevels();
}

void LevelScreen::update() {
    StartUp::drawRewardButton(RewardBtnDisable.get(), RewardAdBtn.get(), RemainingTimeTxt.get());
}

// An index out of range or an empty reference is ignored, so callers may pass CurrentWorld, which
// the scene can set, without checking it.
void LevelScreen::showWorld(int page, bool on) {
    if (page >= 0 && page < int(Worlds.size()))
        if (GameObject* w = Worlds[size_t(page)].get()) w->setActive(on);
}

int LevelScreen::pageCount() const {
    // The scene may carry the pages of worlds whose levels this build does not have yet: a page
    // counts once the level controller holds its first level, so the map never offers an empty world.
    int pages = int(Worlds.size());
    // Rounds the level count up to whole pages: 23 levels give (23 + 9) / 10 = 3, and 30 give 39 /
    // 10 = 3. The max keeps one page when there are no levels, but an empty Worlds still yields 0.
    if (const LevelManeger* level = LevelManeger::instance.get())
        pages = std::min(pages, std::max(1, (int(level->Levels.size()) + levelsPerWorld - 1) / levelsPerWorld));
    return pages;
}

// The old page is hidden before CurrentWorld changes, as its index is lost afterwards. Both arrows
// are set from the new page; with a single page in use both are hidden.
void LevelScreen::goToWorld(int page) {
    showWorld(CurrentWorld, false);
    CurrentWorld = page;
    showWorld(CurrentWorld, true);
    if (GameObject* b = PreWorldBtn.get()) b->setActive(page > 0);
    if (GameObject* b = NextWorldBtn.get()) b->setActive(page < pageCount() - 1);
}

void LevelScreen::chooseWorld() {
    // The world of the highest unlocked level, ten levels a world; past the last page (the last
    // level finished, or a store holding more levels than this build has) the last page.
    int pages = pageCount();
    // With no pages the min below would choose page -1.
    if (pages == 0) return;
    int unlocked = std::max(PlayerManeger::LevelUnlocked, 0);
    // LevelUnlocked 9 gives page 0 and 10 gives page 1; with three pages, 30 / 10 = 3 is cut back
    // to 2.
    goToWorld(std::min(unlocked / levelsPerWorld, pages - 1));
    showComingButtons();
}

void LevelScreen::showComingButtons() {
    // A page's "?" button stands after its last level and tells of levels to come: it belongs only
    // on the page where the game ends, or it would start the next page's first level.
    const LevelManeger* level = LevelManeger::instance.get();
    if (!level) return;
    // The button shows where FinalLevel is one past the page's last level number: at index 2 that
    // is 3 * 10 + 1 = 31. A FinalLevel inside a page, such as 25, hides it on each page.
    for (size_t p = 0; p < Worlds.size(); ++p)
        if (GameObject* page = Worlds[p].get())
            if (Transform* soon = page->transform().find("Coming"))
                soon->gameObject()->setActive(level->FinalLevel == int(p + 1) * levelsPerWorld + 1);
}

// A step past either end does nothing. After a step there is always a page to go back to, so the
// opposite arrow is switched on, while the arrow just used is hidden only on reaching the end.
void LevelScreen::changeWorld(int direction) {
    int pages = pageCount();
    if (direction == 2 && CurrentWorld + 1 < pages) {
        showWorld(CurrentWorld, false);
        ++CurrentWorld;
        showWorld(CurrentWorld, true);
        if (GameObject* b = PreWorldBtn.get()) b->setActive(true);
        if (CurrentWorld + 1 == pages)
            if (GameObject* b = NextWorldBtn.get()) b->setActive(false);
    } else if (direction == 1 && CurrentWorld > 0) {
        showWorld(CurrentWorld, false);
        --CurrentWorld;
        showWorld(CurrentWorld, true);
        if (GameObject* b = NextWorldBtn.get()) b->setActive(true);
        if (CurrentWorld == 0)
            if (GameObject* b = PreWorldBtn.get()) b->setActive(false);
    }
}

void LevelScreen::LaunchLevel(int a) {
    LevelManeger* level = LevelManeger::instance.get();
    // Calling this again with 0 would only show the strip again, so the way on from the intro is
    // launch, a handler of its own. Without a strip, index 0 goes straight to launch.
    if (a == 0 && StoryBoard.get()) {
        StoryBoard.get()->setActive(true);
        if (SoundManeger* sound = SoundManeger::find()) sound->PlayMusic(7);
        if (GameObject* coins = CoinText.get())
            if (Transform* display = coins->transform().parent()) display->gameObject()->setActive(false);
        return;
    }
    // FinalLevel counts from 1 and `a` from 0: with FinalLevel 31, index 30 brings the notice. The
    // return below applies even when there is no panel, so this index is not launched from here.
    if (level && a + 1 == level->FinalLevel) {
        if (GameObject* panel = level->GameCompletePopUp.get()) {
            panel->setActive(true);
            if (Text* label = panel->getComponentInChildren<Text>(true)) label->text = " More Levels Coming Soon";
            // Only the first button that has a label is renamed; the others keep their text.
            for (Button* b : panel->getComponentsInChildren<Button>(true))
                if (Text* label = b->gameObject()->getComponentInChildren<Text>(true)) {
                    label->text = "Check For Update";
                    break;
                }
        }
        return;
    }
    launch(a);
}

void LevelScreen::launch(int a) {
    LevelManeger* level = LevelManeger::instance.get();
    // Tested before anything is changed, so a bad index leaves the map, the hero and the game
    // state as they were.
    if (!level || !level->hasLevel(a)) {
        Log::error(cat("LevelMap: LevelScreen.launch: no level template for index ", a, "; the map stays"));
        return;
    }
    if (GameObject* story = StoryBoard.get()) story->setActive(false);
    if (GameObject* coins = CoinText.get())
        if (Transform* display = coins->transform().parent()) display->gameObject()->setActive(true);
    // Set ahead of StartLevel because SoundManeger picks a world's music from CurrentLevel; a cue
    // played from here on finds the new level.
    LevelManeger::CurrentLevel = a;
    CameraMovement* camera = Obj.get();
    if (camera)
        if (GameObject* hero = camera->player.get()) {
            glm::vec3 p = hero->transform().position();
            hero->transform().setPosition({p.x, p.y, -0.49f});
        }
    for (auto& o : objects)
        if (GameObject* g = o.get()) g->setActive(true);
    level->StartLevel();
    // The label leaves the stored balance and starts the level at 0; onEnable writes the balance
    // again when the map returns.
    showCoins("0");
    setHeroKinematic(camera, false);
    Statemachine::State(GameState::Playing);
    if (camera)
        if (GameObject* bg = camera->BG.get()) bg->setActive(true);
    // The map goes last, once the level is running. Activating it again runs onEnable, which hides
    // the level's objects.
    gameObject()->setActive(false);
}

void LevelScreen::TrigerShop() {
    ShopScreen::TrigerShop(Shop.get());
}

namespace {

// A negative index counts from the end: with 4 children, -1 becomes 3. An index still out of range
// does nothing, so a panel with fewer children is tolerated.
void showChild(Transform* parent, int index, bool on) {
    if (!parent) return;
    if (index < 0) index += parent->childCount();
    if (index >= 0 && index < parent->childCount()) parent->getChild(index)->gameObject()->setActive(on);
}

// Unlike showChild, this does not count from the end: index must be 0 or more.
Transform* child(Transform* parent, int index) {
    return parent && index < parent->childCount() ? parent->getChild(index) : nullptr;
}

} // namespace

void LevelScreen::TrigerPowerupSettings() {
    GameObject* screen = LevelUpPop.get();
    if (!screen) return;
    Transform& t = screen->transform();
    Transform* rows = child(&t, 5);
    Transform* selector = child(&t, 6);
    // Holds the state before the press. The same calls below therefore lay out map mode when
    // opening and restore level mode when closing.
    bool open = screen->activeSelf();
    if (!open) screen->setActive(true);
    // Map mode shows rows 1, 2 and the last row and the second selector; level mode the reverse.
    showChild(rows, 0, open);
    showChild(rows, 1, !open);
    showChild(rows, 2, !open);
    showChild(rows, -1, !open);
    showChild(selector, 0, open);
    showChild(selector, 1, !open);
    if (open) {
        showChild(selector, 2, false);
        screen->setActive(false);
    } else {
        showChild(&t, t.childCount() - 4, true);
    }
}

void LevelScreen::ShowFreeLoader() {
    // Asked again at the press, so a button still drawn as ready opens nothing when the reward is
    // not due.
    if (!StartUp::CanRewardNow()) return;
    if (LevelManeger* level = LevelManeger::instance.get())
        if (GameObject* panel = level->FreeCoin.get()) panel->setActive(true);
}

void LevelScreen::PurchasePopupFreeLoader() {
    if (GameObject* panel = PurchaseResultFreeLoader.get()) panel->setActive(false);
}

void LevelScreen::TrigerSettings() {
    if (GameObject* panel = Settings.get()) panel->setActive(!panel->activeSelf());
}

// Called through the balance_ listener on the TotalCoins key, so the label follows the balance
// without waiting for the next onEnable.
void LevelScreen::showBalance() {
    showCoins(std::to_string(PlayerManeger::TotalCoins));
}

void LevelScreen::showCoins(const std::string& text) {
    if (GameObject* coins = CoinText.get())
        if (Text* label = coins->getComponentInChildren<Text>(true)) label->text = text;
}
