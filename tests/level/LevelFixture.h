/*
 * Builds a small playable scene for each test and drives it with fixed frames, so results do not
 * depend on real time. The constructor clears the shared static state and the settings, creates
 * the engine, builds the objects and runs two frames, after which the level templates are ready. A
 * test then normally calls launch() to get a level copy, uses act() to trigger level events
 * directly, and runs frames() or seconds() to let the effects happen. The destructor takes the
 * engine down first and then clears the shared state for the next test.
 */
#pragma once
// The game scene's level play in miniature, built in code: "Main Camera" with the level
// controller and its companions, the hero, "SdkManeger", "Canvas" with the panels in the child
// orders the controller addresses, "HUD" with the boss bar last, and level templates from
// tests/level/fixtures (Level1 enemy-kill, Level2 animal-free, Level3 another objective kind; each
// has two sections of 11 and 6 coin-group children, four "Bomb" items, a gate, a finish, a cage
// and a checkpoint).

#include "../hero/HeroFixture.h"
#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "hero/PowerUps.h"
#include "level/CameraMovement.h"
#include "level/GameManeger.h"
#include "level/LevelManeger.h"
#include "level/LevelToSub.h"
#include "level/Statemachine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/GameServices.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/GPGSIds.h"
#include "shell/Settings.h"
#include "shell/SoundManeger.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class LevelFixture : public ::testing::Test {
protected:
    static constexpr float frame = 1.0f / 60;

    // Settings and static members outlive a test, so they are cleared before the engine exists and
    // no component can see values from an earlier test. The game services are put in place before
    // the scene is built for the same reason.
    LevelFixture() {
        Log::setEcho(false);
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        resetPlayerManeger();
        resetStatics();
        GameServices::use(&services);
        engine = std::make_unique<Engine>(CANOPY_TEST_DIR "/level/fixtures");
        PhysicsSystem::install(*engine);
        build();
        frames(2); // set-up, and the level templates load after the first physics step
    }
    ~LevelFixture() override {
        // The engine goes first, while the services and static state that its components may use
        // are still in place. The services pointer is then cleared, because it refers to a member
        // of this fixture.
        engine.reset();
        GameServices::use(nullptr);
        Prefs::DeleteAll();
        resetStatics();
        Log::setEcho(true);
    }

    // selectedState is written directly because the State() setter also applies effects such as
    // the time scale, and no engine exists when this runs.
    static void resetStatics() {
        LevelManeger::CurrentLevel = 0;
        LevelManeger::RetryFrequency = 0;
        MovementPlayer::Score = 0;
        Initialization::ObjectiveComplete = false;
        Initialization::ObjectiveCompleted = 0;
        LevelToSub::OnSubLevel = false;
        Statemachine::selectedState = GameState::Playing;
    }

    // The active flag is set before the caller can add components, so a chained addComponent on a
    // closed panel, such as Settings on SettingPop, acts on an inactive object.
    GameObject* child(GameObject* parent, const std::string& name, bool active = true) {
        GameObject* g = engine->createObject(name);
        g->transform().setParent(&parent->transform(), false);
        g->setActive(active);
        return g;
    }
    Text* label(GameObject* parent, const std::string& name) {
        return child(parent, name)->addComponent<Text>();
    }

    // Creation order is child order here, and the level code finds several labels and panels by
    // position. Insert new children after the existing ones, or check the lookups first. Calling
    // this again on a new engine reassigns the object pointers.
    void build() {
        camera = engine->createObject("Main Camera");
        camera->tag = "MainCamera";
        camera->transform().localPosition = {0, 0, -10};
        morning = child(camera, "Morning");
        evening = child(camera, "Evening");
        cameraMovement = camera->addComponent<CameraMovement>();
        init = camera->addComponent<Initialization>();
        manager = camera->addComponent<GameManeger>();
        camera->addComponent<Statemachine>();
        music = camera->addComponent<AudioSource>();

        GameObject* sdk = engine->createObject("SdkManeger");
        sound = sdk->addComponent<SoundManeger>();

        player = engine->createObject("Player");
        player->tag = "Hero";
        hero = player->addComponent<MovementPlayer>();
        heroBody = player->addComponent<Rigidbody>();
        heroBody->isKinematic = true;
        // Starting a level makes the body non-kinematic; without gravity the hero still stays
        // where a test puts it instead of falling.
        heroBody->useGravity = false;
        heroCollider = player->addComponent<BoxCollider>();
        heroCollider->isTrigger = true;
        powers = child(player, "PowerUps")->addComponent<PowerUps>();
        powers->totalPowerUps = 3;
        player->transform().localPosition = {2, 1, 0};
        cameraMovement->player = player;
        init->player = hero;

        GameObject* canvas = engine->createObject("Canvas");
        controls = child(canvas, "Controls");
        // Must stay the second child of Canvas: completing a level goes from LevelCompletePop up
        // to Popups, up to Canvas, and then closes child 1.
        objectivePopUp = child(canvas, "ObjectivePopUp", false);
        GameObject* popups = child(canvas, "Popups");
        levelComplete = child(popups, "LevelCompletePop", false);
        score = label(levelComplete, "Score");
        for (int i = 0; i < 3; ++i)
            stars[i] = child(levelComplete, "Star" + std::to_string(i), false);
        gameOver = child(popups, "GameOverPopUp", false);
        child(gameOver, "Backdrop");
        // The level controller gets GameOverPopUp but no pointer to the price label, so the
        // nesting matters: child 1 is Content, its child 1 is Revives, its child 1 is PaidRevive,
        // and that one's child 0 is Cost.
        GameObject* content = child(gameOver, "Content");
        child(content, "Title");
        GameObject* revives = child(content, "Revives");
        child(revives, "VideoRevive")->addComponent<Button>();
        GameObject* paid = child(revives, "PaidRevive");
        paid->addComponent<Button>();
        reviveCost = label(paid, "Cost");
        countdown = label(gameOver, "Countdown");
        gameOverMenu = child(popups, "GameOverMenu", false);
        gameComplete = child(popups, "GameCompletePopUp", false);
        // Message and the Label under Rate are likewise not handed to the controller, which still
        // writes both, so their places in this panel must be kept.
        gameCompleteMessage = label(gameComplete, "Message");
        child(gameComplete, "Close")->addComponent<Button>();
        GameObject* rate = child(gameComplete, "Rate");
        rate->addComponent<Button>();
        gameCompleteButton = label(rate, "Label");
        incomplete = child(popups, "LevelIncompletePopUp", false);
        incompleteText = label(incomplete, "Message");
        tutorial = child(popups, "TutorialPopUp", false);
        pause = child(popups, "PausePopUp", false);
        // Open from the start, so a test that checks whether the map gets shown has to hide it
        // first.
        mapScreen = child(popups, "LevelMap");
        action = child(controls, "Action", false);
        objectiveButton = child(controls, "Objective")->addComponent<Button>();
        objectiveButton->interactable = false;
        hero->CoinsText = label(controls, "Coins");

        settingPop = child(canvas, "SettingPop", false);
        settingPop->addComponent<Settings>();

        GameObject* hud = engine->createObject("HUD");
        child(hud, "Bars");
        // Has to remain the last child of HUD.
        bossBar = child(hud, "BossBar");
        init->EnemyHealth = bossBar;

        // The controller last, as in the scene, so that its set-up finds everything in place.
        level = camera->addComponent<LevelManeger>();
        level->CamObj = cameraMovement;
        level->objC = cameraMovement;
        level->LevelCompletePop = levelComplete;
        level->ObjectivePopUp = objectivePopUp;
        level->TutorialPopUp = tutorial;
        level->SettingPopup = settingPop;
        level->Action = action;
        level->Objective = objectiveButton;
        // Three items meet the objective, although each template holds four bombs.
        level->ObjectiveNumber = {3, 3, 3};
        // Makes three empty slots; the templates are put into them while the constructor's frames
        // run.
        level->Levels.resize(3);
        level->GameCompletePopUp = gameComplete;
        // One more than the number of templates, so that finishing index 2 is what brings up the
        // message about coming levels.
        level->FinalLevel = 4;
        level->ScoreText = score;
        level->CompleteObjectiveText = "Collect all the bombs first!";
        level->LevelIncompletePopUp = incomplete;
        level->GameOverPopUp = gameOver;
        level->GameOverMenu = gameOverMenu;
        level->PausePopUp = pause;
        level->MapScreen = mapScreen;
        for (GameObject* s : stars)
            level->Stars.push_back(s);
        level->StarTargetEnemy = {2, 2, 2};
        // These are base values added to the coins counted in the sections, so with 0 the target
        // depends on the template alone.
        level->StarTargetCoins = {0, 0, 0};
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame(frame);
    }
    // Rounds to the nearest whole frame: 0.75 s gives 45. Without the 0.5 a quotient just under 45
    // would be cut to 44.
    void seconds(double s) { frames(int(s / frame + 0.5)); }

    /// Launches a level as the map does.
    void launch(int index) {
        // The index has to be set first, because StartLevel() takes its template from it.
        LevelManeger::CurrentLevel = index;
        level->StartLevel();
        Statemachine::State(GameState::Playing);
        frames(1);
    }
    /// The object at a path of names under the current level copy.
    GameObject* inLevel(const std::string& path) {
        // Needs a launched level, since the copy is used unchecked; a path that is not found gives
        // nullptr.
        Transform* t = level->CurrentLevelClone->transform().find(path);
        return t ? t->gameObject() : nullptr;
    }
    // Does by hand what entering a zone would lead to: the number picks the action and zone is the
    // object it concerns. The tests use 3 for the finish, which needs no object, and 5 for picking
    // up an item.
    void act(int number, GameObject* zone = nullptr) {
        level->actionNumber = number;
        level->CurrentObject = zone;
        level->LvlToSub();
    }
    // Takes Bomb1 to Bomb3, exactly the objective count of 3, and leaves the fourth bomb in place.
    void pickAllItems() {
        for (int i = 1; i <= 3; ++i)
            act(5, inLevel("Section1/Bomb" + std::to_string(i)));
    }
    int starsShown() const {
        int n = 0;
        // activeSelf() looks at the star's own flag, so a star counts even while its panel is
        // closed.
        for (GameObject* s : stars)
            n += s->activeSelf() ? 1 : 0;
        return n;
    }

    // Declared before engine, so it is destroyed after it.
    LocalGameServices services;
    std::unique_ptr<Engine> engine;
    // These plain pointers are valid as long as the engine that made the objects; resetting it
    // leaves them dangling until build() runs again.
    GameObject *camera = nullptr, *morning = nullptr, *evening = nullptr, *player = nullptr,
               *controls = nullptr;
    GameObject *objectivePopUp = nullptr, *levelComplete = nullptr, *gameOver = nullptr,
               *gameOverMenu = nullptr;
    GameObject *gameComplete = nullptr, *incomplete = nullptr, *tutorial = nullptr, *pause = nullptr;
    GameObject *mapScreen = nullptr, *action = nullptr, *settingPop = nullptr, *bossBar = nullptr;
    GameObject* stars[3] = {};
    Text *score = nullptr, *reviveCost = nullptr, *countdown = nullptr, *gameCompleteMessage = nullptr,
         *gameCompleteButton = nullptr, *incompleteText = nullptr;
    Button* objectiveButton = nullptr;
    CameraMovement* cameraMovement = nullptr;
    Initialization* init = nullptr;
    GameManeger* manager = nullptr;
    AudioSource* music = nullptr;
    SoundManeger* sound = nullptr;
    MovementPlayer* hero = nullptr;
    Rigidbody* heroBody = nullptr;
    BoxCollider* heroCollider = nullptr;
    PowerUps* powers = nullptr;
    LevelManeger* level = nullptr;
};
