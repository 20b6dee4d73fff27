// Set-up, level templates, starting a level, the per-frame update, the action dispatcher and the
// shared helpers of the level controller.

#include "level/LevelManeger.h"
#include "level/Singles.h"

#include "shell/LevelScreen.h"

#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "hero/PowerUps.h"
#include "level/CONSTANTS.h"
#include "level/CameraMovement.h"
#include "level/GameLayers.h"
#include "level/GameManeger.h"
#include "level/Statemachine.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/GameServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AppDetails.h"
#include "services/GPGSIds.h"
#include "services/IronSourceManager.h"
#include "shell/Settings.h"
#include "shell/SoundManeger.h"

REFLECT_COMPONENT(LevelManeger) {
    t.field("GameOverMenuNew", &LevelManeger::GameOverMenuNew);
    t.field("IntrestedInRevive", &LevelManeger::IntrestedInRevive);
    t.field("EnemyHealthBarSprite", &LevelManeger::EnemyHealthBarSprite);
    t.field("EnemyHealthBarSpriteBack", &LevelManeger::EnemyHealthBarSpriteBack);
    t.field("CamObj", &LevelManeger::CamObj);
    t.field("CurrentObject", &LevelManeger::CurrentObject);
    t.field("LevelCompletePop", &LevelManeger::LevelCompletePop);
    t.field("ObjectivePopUp", &LevelManeger::ObjectivePopUp);
    t.field("TutorialPopUp", &LevelManeger::TutorialPopUp);
    t.field("ShopPopup", &LevelManeger::ShopPopup);
    t.field("SettingPopup", &LevelManeger::SettingPopup);
    t.field("actionNumber", &LevelManeger::actionNumber);
    t.staticField("instance", &LevelManeger::instance);
    t.field("Action", &LevelManeger::Action);
    t.field("Objective", &LevelManeger::Objective);
    t.field("MainBgSize", &LevelManeger::MainBgSize);
    t.field("ReviveCost", &LevelManeger::ReviveCost);
    t.field("ObjectiveNumber", &LevelManeger::ObjectiveNumber);
    t.field("Levels", &LevelManeger::Levels);
    t.field("GameCompletePopUp", &LevelManeger::GameCompletePopUp);
    t.field("Adfrequency", &LevelManeger::Adfrequency);
    t.field("FinalLevel", &LevelManeger::FinalLevel);
    t.field("ScoreText", &LevelManeger::ScoreText);
    t.field("CompleteObjectiveText", &LevelManeger::CompleteObjectiveText);
    t.field("FinishIncompleteText", &LevelManeger::FinishIncompleteText);
    t.field("CurrentLevelClone", &LevelManeger::CurrentLevelClone);
    t.staticField("RetryFrequency", &LevelManeger::RetryFrequency);
    t.field("totalObjectiveCompleted", &LevelManeger::totalObjectiveCompleted);
    t.staticField("CurrentLevel", &LevelManeger::CurrentLevel);
    t.field("NightLevel", &LevelManeger::NightLevel);
    t.field("MorningLevel", &LevelManeger::MorningLevel);
    t.field("EveningLevel", &LevelManeger::EveningLevel);
    t.field("Evening", &LevelManeger::Evening);
    t.field("Morning", &LevelManeger::Morning);
    t.field("Night", &LevelManeger::Night);
    t.field("objC", &LevelManeger::objC);
    t.field("PlayerStartPosition", &LevelManeger::PlayerStartPosition);
    t.field("LevelIncompletePopUp", &LevelManeger::LevelIncompletePopUp);
    t.field("GameOverPopUp", &LevelManeger::GameOverPopUp);
    t.field("GameOverMenu", &LevelManeger::GameOverMenu);
    t.field("PausePopUp", &LevelManeger::PausePopUp);
    t.field("BuyCoinsPopup", &LevelManeger::BuyCoinsPopup);
    t.field("MapScreen", &LevelManeger::MapScreen);
    t.field("FreeCoin", &LevelManeger::FreeCoin);
    t.field("Stars", &LevelManeger::Stars);
    t.field("localStarTargetEnemy", &LevelManeger::localStarTargetEnemy);
    t.field("LocalStarTargetCoins", &LevelManeger::LocalStarTargetCoins);
    t.field("LocalStarTargetObjectives", &LevelManeger::LocalStarTargetObjectives);
    t.field("StarTargetEnemy", &LevelManeger::StarTargetEnemy);
    t.field("StarTargetCoins", &LevelManeger::StarTargetCoins);
    t.field("GlowTime", &LevelManeger::GlowTime);
    t.field("NightLevelOn", &LevelManeger::NightLevelOn);
    t.field("Glow", &LevelManeger::Glow);
    t.field("YMaxlimtGlow", &LevelManeger::YMaxlimtGlow);
    t.field("YMinlimtGlow", &LevelManeger::YMinlimtGlow);
    t.field("XMaxlimtGlow", &LevelManeger::XMaxlimtGlow);
    t.field("XMinlimtGlow", &LevelManeger::XMinlimtGlow);
    t.field("GlowUnitNumber", &LevelManeger::GlowUnitNumber);
    t.field("Revieved", &LevelManeger::Revieved);
    t.field("Revive", &LevelManeger::Revive);
    t.field("Checkpoint", &LevelManeger::Checkpoint);
    t.field("RewardAdBtn", &LevelManeger::RewardAdBtn);
    t.field("glownum", &LevelManeger::glownum);
    t.field("Timmer", &LevelManeger::Timmer);
    t.handler("StartLevel", &LevelManeger::StartLevel);
    t.handler("LvlToSub", &LevelManeger::LvlToSub);
    t.handler("NextLevel", &LevelManeger::NextLevel);
    t.handler("Map", &LevelManeger::Map);
    // This and the next handler differ only in the case of one letter but lead to two separate
    // methods, so the spelling in a button's data matters.
    t.handler("RestartLevel", &LevelManeger::RestartLevel);
    t.handler("restartLevel", &LevelManeger::restartLevel);
    t.handler("revive", &LevelManeger::revive);
    t.handler("Tutorial", &LevelManeger::Tutorial);
    t.handler("Rate", &LevelManeger::Rate);
    t.handler("NotRateNow", &LevelManeger::NotRateNow);
    t.handler("GameoverMenuSwap", &LevelManeger::GameoverMenuSwap);
    t.handler("StartRevive", &LevelManeger::StartRevive);
    t.handler("ShowRewardedAd", &LevelManeger::ShowRewardedAd);
    t.handler("VideoRevive", &LevelManeger::VideoRevive);
    t.handler("HandlePopup", &LevelManeger::HandlePopup);
    t.handler("showAds", &LevelManeger::showAds);
}

namespace {
}

// ---- set-up and templates ----------------------------------------------------------------

void LevelManeger::awake() {
    // Set on waking and not just in start(), so that other components can reach the controller
    // while they start.
    instance = this;
    endAtLastShippedLevel();
}

// The scene lists every level the game is made for; a build ends after the last one whose map it
// ships (worlds come a level at a time), and the end-of-game notice follows that level. Done on
// waking, so the map never counts pages of levels that are not there.
void LevelManeger::endAtLastShippedLevel() {
    // Counts down from the end and stops at the highest map found. With 20 levels listed and maps
    // 1 to 7 and 9 present it stops at 9; the gap at 8 stays in the list, and LoadLevels() sets it
    // to null.
    size_t shipped = Levels.size();
    while (shipped > 0 && !Resources::exists(cat("Levels/Level", shipped))) --shipped;
    if (shipped < Levels.size()) {
        Log::warn(cat(gameObject()->name, ": LevelManeger: the scene lists ", Levels.size(),
                      " levels; maps exist up to level ", shipped, ", so the game ends there"));
        Levels.resize(shipped);
    }
    // The final number may be at most one past the last level: with 9 levels left, 21 becomes 10,
    // while a smaller value from the scene is kept.
    FinalLevel = std::min(FinalLevel, int(Levels.size()) + 1);
}

void LevelManeger::start() {
    playMusic(0);
    instance = this;
    showAction(false);
    // Time is set running before LoadLevels() is started, since that routine waits for a physics
    // step.
    Time::setTimeScale(1);
    askOfferwallCredits();
    startRoutine(LoadLevels());
}

// Credits earned in the offerwall while away become coins when the network answers.
void LevelManeger::askOfferwallCredits() {
    if (IronSourceManager* offers = IronSourceManager::Instance()) offers->GetOfferwallCredits();
}

// Fills Levels with the loaded templates, works out the coin target of each level, and then starts
// the level that was asked for in advance, if there is one. After the single wait it runs through
// without a break, so all templates are loaded in one go.
Routine LevelManeger::LoadLevels() {
    co_await nextFixedStep();
    if (StarTargetCoins.size() < Levels.size()) {
        Log::error(cat(gameObject()->name, ": LevelManeger.StarTargetCoins has ", StarTargetCoins.size(),
                       " entries for ", Levels.size(), " levels; the missing base values are 0"));
        // The loop below writes StarTargetCoins[i] for the levels it loads, so the table must be
        // at least as long as Levels. A longer table is left as it is.
        StarTargetCoins.resize(Levels.size(), 0);
    }
    for (size_t i = 0; i < Levels.size(); ++i) {
        std::string path = cat("Levels/Level", i + 1);
        // The game ends at its last map (see endAtLastShippedLevel); a level before it whose map is
        // not made yet is told, and is not an error of the maps that are there.
        if (!Resources::exists(path)) {
            // A null entry is what makes hasLevel() refuse this index later.
            Levels[i] = nullptr;
            Log::warn(cat(gameObject()->name, ": LevelManeger: level ", i + 1, " has no map yet (\"", path,
                          "\"); its button leads nowhere"));
            continue;
        }
        GameObject* level = Resources::load(path);
        Levels[i] = level;
        Log::trace(cat("i= ", i));
        // Here the map exists but could not be loaded, so it is reported as an error and not as a
        // map still to come. The entry is null in this case too, and the level cannot be started.
        if (!level) {
            Log::error(cat(gameObject()->name, ": LevelManeger: no level template at \"", path,
                           "\"; level index ", i, " cannot be played"));
            continue;
        }
        // Each top-level section's first child groups the section's coins plus one other object.
        Transform& root = level->transform();
        for (int s = 0; s < root.childCount(); ++s) {
            Transform* section = root.getChild(s);
            // A section without children has no first child to ask for its coins.
            if (section->childCount() == 0) continue;
            // One is taken off for the object that is not a coin: a group of 21 children adds 20.
            // The group must therefore hold that object, or the target comes out one too low.
            StarTargetCoins[i] += section->getChild(0)->childCount() - 1;
        }
        // The target is nine tenths of the base value and the counted coins together, rounded
        // down: 60 gives 54, and 25 gives 22.
        StarTargetCoins[i] = StarTargetCoins[i] * 9 / 10;
    }
    // The request is taken and set back to -1 in one step, so it is used up even when it cannot be
    // met. It counts levels from 0, while the messages and the map names count from 1, so 0 asks
    // for "Levels/Level1".
    if (int wanted = std::exchange(launchOnStart, -1); wanted >= 0) {
        if (!hasLevel(wanted)) {
            Log::error(cat(gameObject()->name, ": LevelManeger: level ", wanted + 1, " to play is not one of the ",
                           Levels.size(), " levels; the map stays"));
        } else if (LevelScreen* map = LevelScreen::instance.get()) {
            map->launch(wanted);
        } else {
            Log::error(cat(gameObject()->name, ": LevelManeger: no level map to start level ", wanted + 1, " from"));
        }
    }
}

bool LevelManeger::hasLevel(int index) const {
    // The bounds are tested before the entry is read. An index in range can still fail, because a
    // level without a map has a null entry.
    return index >= 0 && index < int(Levels.size()) && Levels[size_t(index)];
}

// ---- starting a level --------------------------------------------------------------------

void LevelManeger::StartLevel() {
    // Tested before anything is changed, so a refused start leaves the score, the hero and the
    // game state as they were.
    if (!hasLevel(CurrentLevel)) {
        Log::error(
            cat(gameObject()->name, ": LevelManeger.StartLevel: no level template for index ", CurrentLevel));
        return;
    }
    levelDone_ = false;
    Revive = 0;
    MovementPlayer::Score = 0;
    setReviveCostLabel();
    // The map writes the coin balance into the same label; a level counts its own coins from 0.
    if (MovementPlayer* h = hero()) {
        h->CoinsCount = 0;
        h->standDown(false);
    }
    setCoinLabel(0);
    refreshBars();
    chooseWorldBackground();
    if (!isBossLevel(CurrentLevel)) {
        if (Initialization* i = init()) i->BossCageTrigger.reset();
        show(ObjectivePopUp, true);
        if (Settings* settings = Settings::find("SettingPop")) {
            // The panel's own set-up is made sure of before its Music flag is read. Without the
            // panel no level music is started here.
            settings->setUpOnce();
            if (settings->Music) playMusic(1);
        }
    } else {
        playMusic(8);
    }
    Statemachine::selectedState = GameState::Playing;
    PlayerManeger::UpdatePlayerScore(5, 0);
    GameServices::current().reportAchievement(GPGSIds::achievement_play_first_time, 100.0);
    applyTimeOfDay(DayCaller::StartLevel);
    // The place where the hero stands now is the fallback. spawnLevel() overwrites it when the
    // level has a PlayerStart point, so this line has to come first; without such a point he is
    // not moved.
    if (MovementPlayer* h = hero()) PlayerStartPosition = h->gameObject()->transform().position();
    // A level that marks where the hero begins (its PlayerStart point) puts him there.
    if (spawnLevel()) moveHeroTo(PlayerStartPosition);
    // Enemies pass through one another and do not block each other's way.
    Physics::ignoreLayerCollision(GameLayer::Enemy, GameLayer::Enemy, true);
    // Undoes the hold that GameManeger::Map() put on the body. It comes after the new level is
    // there and the hero has been moved, so that he does not start falling at his old place.
    setHeroKinematic(false);
    if (isBossLevel(CurrentLevel)) {
        Transform& t = gameObject()->transform();
        // The child count is tested as well, so an object with fewer than two children is no
        // problem.
        for (int i = 0; i < 2 && i < t.childCount(); ++i)
            t.getChild(i)->gameObject()->setActive(false);
    }
}

bool LevelManeger::spawnLevel() {
    // Replaces the running copy of the level with a new one made from its template. Play changes
    // the copy and not the template, so a level started again has its coins, enemies and
    // checkpoints back. Returns whether the level names a starting point; if so,
    // PlayerStartPosition holds it.
    if (GameObject* old = CurrentLevelClone.get()) Destroy(old);
    // Without a template the reference becomes null, so nothing goes on pointing at the old copy.
    CurrentLevelClone = hasLevel(CurrentLevel) ? Instantiate(Levels[size_t(CurrentLevel)].get()) : nullptr;
    // The item remembered here belonged to the old copy and must not be matched against the new
    // one.
    lastObjectiveItem_.reset();
    GameObject* level = CurrentLevelClone.get();
    Transform* start = level ? level->transform().find("PlayerStart") : nullptr;
    if (start) PlayerStartPosition = start->position();
    return start != nullptr;
}

// ---- each frame --------------------------------------------------------------------------

void LevelManeger::update() {
    if (Button* reward = RewardAdBtn.get()) {
        GameObject* g = reward->gameObject();
        // The button is switched when the setting differs from what is shown, and otherwise left
        // alone from frame to frame.
        if (g->activeSelf() != AppDetails::isFreecoinsEnable) g->setActive(AppDetails::isFreecoinsEnable);
    }
    // CollisonTest is a request to let the hero and the enemies collide again. It stays pending
    // while either level-up panel is open and is met on the first frame with both closed, so the
    // hero cannot be touched behind a panel.
    if (PlayerManeger::CollisonTest) {
        Initialization* i = init();
        // Asks for activeInHierarchy, so a panel that is switched on inside a hidden parent does
        // not count as open.
        bool popupOpen = i && ((i->PreLevelUpPopup && i->PreLevelUpPopup->activeInHierarchy()) ||
                               (i->LevelUpPopup && i->LevelUpPopup->activeInHierarchy()));
        if (!popupOpen) {
            PlayerManeger::CollisonTest = false;
            Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::Enemy, false);
        }
    }
    // A rewarded video only sets Revieved; the revive runs here, on the frame after.
    if (Revieved) {
        // The count goes up before revive() runs, so revive() already sees this one included.
        // Revieved is not cleared here; while it stays set, this block runs again on the next
        // frame.
        Revive += 1;
        revive();
    }
    countdownStep();
    BackUpdate();
}

// ---- actions -----------------------------------------------------------------------------

void LevelManeger::LvlToSub() {
    // One handler serves six actions, so what a press does depends on the actionNumber set
    // beforehand. A number outside 1 to 6 does nothing.
    switch (actionNumber) {
    case 1:
        useDoor();
        break;
    case 2:
        freeAnimal();
        break;
    case 3:
        completeLevel();
        break;
    case 4:
        gameOverByFalling();
        break;
    case 5:
        pickObjectiveItem();
        break;
    case 6:
        useFinishGate();
        break;
    default:
        break;
    }
}

// ---- small handlers ----------------------------------------------------------------------

void LevelManeger::Tutorial() {
    show(TutorialPopUp, false);
}

void LevelManeger::Rate() {
    Device::openUrl(CONSTANTS::RateUsLink);
    // Takes the way of the map button, through the GameManeger on this same object: it restores
    // the time scale, holds the hero still and sets the state before it calls Map() here. Calling
    // Map() directly would leave those steps out.
    if (auto* manager = getComponent<GameManeger>()) manager->Map();
}

void LevelManeger::NotRateNow() {
    show(GameCompletePopUp, false);
}

// ---- helpers -----------------------------------------------------------------------------

MovementPlayer* LevelManeger::hero() const {
    return Singles::hero();
}

// May give null, as hero() may, so the helpers below test the result and do nothing without it.
Initialization* LevelManeger::init() const {
    return Initialization::instance.get();
}

void LevelManeger::show(const Ref<GameObject>& panel, bool on) const {
    if (GameObject* g = panel.get()) g->setActive(on);
}

void LevelManeger::showAction(bool on) const {
    show(Action, on);
}

void LevelManeger::showStars(int count) const {
    // Also switches off the stars beyond the count, so a better result shown earlier leaves
    // nothing behind: with 3 stars, a count of 2 lights the first two and hides the third, and 0
    // hides them all.
    for (size_t i = 0; i < Stars.size(); ++i)
        if (GameObject* star = Stars[i].get()) star->setActive(int(i) < count);
}

void LevelManeger::showCanvasControls() const {
    // The controls are known by their place, the first child of "Canvas", so another child put in
    // front of them would be shown instead.
    if (GameObject* canvas = GameObject::Find("Canvas"))
        if (canvas->transform().childCount() > 0)
            canvas->transform().getChild(0)->gameObject()->setActive(true);
}

void LevelManeger::hideBossBar() const {
    if (Initialization* i = init()) show(i->EnemyHealth, false);
}

void LevelManeger::refreshBars() const {
    if (Initialization* i = init()) {
        i->SetHealth();
        i->LoadWeapons();
        i->SetEnergy();
    }
}

void LevelManeger::refillHero() const {
    if (MovementPlayer* h = hero()) {
        // Changes the hero's counts and leaves the bars on screen to refreshBars(), which is a
        // separate call.
        h->HealthCount = PlayerManeger::TotalHealth;
        h->EnergyCount = PlayerManeger::TotalEnergy;
        h->endHurtWindow(); // every refill comes with the layers 9 and 10 together again
        h->standDown(false);
    }
}

void LevelManeger::faceForward() const {
    // The flag is tested first, so a hero who already faces forward is not turned round.
    if (MovementPlayer* h = hero(); h && h->flipped) h->flip();
}

void LevelManeger::disablePowerUps() const {
    // Goes through all indexes from 0 to totalPowerUps - 1 without asking which power-ups are
    // running.
    if (PowerUps* powers = Singles::heroPowerUps())
        for (int i = 0; i < powers->totalPowerUps; ++i)
            powers->disablePowerUps(i);
}

void LevelManeger::moveHeroTo(glm::vec3 position) const {
    if (MovementPlayer* h = hero()) h->gameObject()->transform().setPosition(position);
}

void LevelManeger::stopHeroWalking() const {
    if (MovementPlayer* h = hero()) {
        h->move(2);
        h->move(4);
    }
}

void LevelManeger::heroIdle() const {
    // The controller is tested too, because an Animator without one has no states to play. "ideal"
    // is the state's name as it is looked up, so it must keep this spelling.
    if (MovementPlayer* h = hero())
        if (auto* anim = h->getComponent<Animator>(); anim && anim->controller) anim->play("ideal");
}

void LevelManeger::setHeroKinematic(bool on) const {
    // While this is on, gravity and forces do not move the hero. StartLevel() switches it off
    // again.
    if (MovementPlayer* h = hero())
        if (auto* body = h->getComponent<Rigidbody>()) body->isKinematic = on;
}

void LevelManeger::setReviveCostLabel() const {
    GameObject* panel = GameOverPopUp.get();
    if (!panel) return;
    // Game-over panel: content (1) / revive buttons (1) / paid revive (1) / cost label (0).
    Transform* at = &panel->transform();
    // Goes down one child index at a time, so the order of the panel's children is part of the
    // contract. The count is tested at each step: a panel built differently ends the walk and
    // keeps its label.
    for (int index : {1, 1, 1, 0}) {
        if (at->childCount() <= index) return;
        at = at->getChild(index);
    }
    if (Text* label = at->gameObject()->getComponent<Text>()) label->text = std::to_string(ReviveCost);
}

void LevelManeger::resetCountdownLabel() {
    if (!GameOverMenuNew) return;
    // Set back before the panel is looked for, so the timer starts from 0 even when the label
    // cannot be found.
    Timmer = 0;
    GameObject* panel = GameOverPopUp.get();
    // The label is child 2, so the panel needs at least three children.
    if (!panel || panel->transform().childCount() <= 2) return;
    GameObject* label = panel->transform().getChild(2)->gameObject();
    label->setActive(true);
    if (Text* text = label->getComponentInChildren<Text>(true)) text->text = "5";
}

void LevelManeger::setCoinLabel(int value) const {
    // Writes the label and not the hero's CoinsCount; StartLevel() sets the two separately. The
    // number gets a space in front, so 0 is shown as " 0".
    if (MovementPlayer* h = hero())
        if (Text* label = h->CoinsText.get()) label->text = " " + std::to_string(value);
}

void LevelManeger::setCameraLimits() const {
    if (CameraMovement* camera = CameraMovement::instance.get()) {
        // Puts the camera's horizontal limits at fixed values, -10 to 1000, whatever they were
        // before.
        camera->MaxXDistance = 1000;
        camera->MinXDistance = -10;
    }
}

void LevelManeger::playMusic(int cue) const {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlayMusic(cue);
}

void LevelManeger::playSound(int cue) const {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(cue);
}

void LevelManeger::stopMusic() const {
    GameObject* camera = Singles::cameraObject();
    if (!camera) return;
    if (auto* music = camera->getComponent<AudioSource>()) {
        music->stop();
        // With the clip gone as well, a later play() on this source has nothing to start until
        // another clip is set.
        music->clip = {};
    }
}

void LevelManeger::showGameComplete(const std::string& message, const std::string& button) const {
    GameObject* panel = GameCompletePopUp.get();
    if (!panel) return;
    panel->setActive(true);
    if (Text* label = panel->getComponentInChildren<Text>(true)) label->text = message;
    // The first button that has a text gets the new wording and ends the search. Buttons without a
    // text are passed over, and those after the match keep their own.
    for (Button* b : panel->getComponentsInChildren<Button>(true))
        if (Text* label = b->gameObject()->getComponentInChildren<Text>(true)) {
            label->text = button;
            break;
        }
}

int LevelManeger::needAt(const std::vector<int>& table, const char* name, int index) const {
    // Reads a per-level table without running past its end: 10 entries serve indexes 0 to 9, while
    // 10 or -1 is logged and gives 0. `name` is used just for that message, to tell which table is
    // too short.
    if (index >= 0 && index < int(table.size())) return table[size_t(index)];
    Log::error(cat(gameObject()->name, ": LevelManeger.", name, " has no entry for level index ", index, " (",
                   table.size(), " entries); using 0"));
    return 0;
}
