// Restarting a level and the shared reset procedure behind both a restart and a revive.

#include "enemies/BossCageTrigger.h"
#include "level/Singles.h"
#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/CameraMovement.h"
#include "level/GameLayers.h"
#include "level/LevelManeger.h"
#include "level/LevelToSub.h"
#include "level/Statemachine.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"

namespace {
}

// Restarts in place: clears the score, the revive price and any checkpoint request, then leaves
// the rest to the spawning branch of revive.
void LevelManeger::RestartLevel() {
    show(TutorialPopUp, false);
    MovementPlayer::Score = 0;
    if (Button* objective = Objective.get()) objective->interactable = false;
    if (CameraMovement* camera = CameraMovement::instance.get()) camera->ChangeBG(1);
    Statemachine::selectedState = GameState::Playing;
    if (MovementPlayer* h = hero()) h->alive = true;
    heroIdle();
    Time::setTimeScale(1);
    ReviveCost = 100;
    setReviveCostLabel();
    setCameraLimits();
    Revieved = false; // a restart is always the full one
    revive();
    hideBossBar();
}

// Unlike RestartLevel, whose name differs only in case, this reloads scene 0 instead of resetting
// in place. The time scale goes back to 1 first, so a pause is not carried into the load.
void LevelManeger::restartLevel() {
    show(ObjectivePopUp, true);
    Time::setTimeScale(1);
    Engine::current().scenes().loadScene(0);
}

// Runs both kinds of reset, chosen by Revieved. When it is set, the hero returns to Checkpoint and
// the coins, score, star counters and objective progress stay; otherwise the level is spawned
// afresh and those are zeroed.
void LevelManeger::revive() {
    MovementPlayer* h = hero();
    bool atCheckpoint = Revieved;
    // The checkpoint branch dereferences Checkpoint without a check of its own and relies on this
    // fallback.
    if (atCheckpoint && !Checkpoint) {
        // Only reachable by a revive requested after the checkpoint's level copy was replaced.
        Log::error(cat(gameObject()->name, ": LevelManeger.revive: a checkpoint revive without a checkpoint; "
                                           "restarting the level instead"));
        Revieved = false;
        atCheckpoint = false;
    }

    heroIdle();
    hideBossBar();
    if (h) h->collidedLeft = false;
    showCanvasControls();
    showStars(0);
    if (h) h->alive = true;
    Time::setTimeScale(1);
    Statemachine::selectedState = GameState::Playing;

    disablePowerUps();

    // The music choice and applyTimeOfDay both look at OnSubLevel, so they must run before it is
    // cleared below. A checkpoint revive inside a sub-level keeps cue 5; a restart from there goes
    // back to cue 1.
    if (isBossLevel(CurrentLevel))
        playMusic(8);
    else if (LevelToSub::OnSubLevel)
        playMusic(atCheckpoint ? 5 : 1);
    else
        playMusic(1);

    if (h) h->gameObject()->transform().setParent(nullptr);
    showAction(false);
    faceForward();
    applyTimeOfDay(DayCaller::Revive);

    LevelToSub::OnSubLevel = false;
    show(LevelCompletePop, false);
    refillHero();
    refreshBars();
    show(GameOverPopUp, false);
    Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::Enemy, false);
    PlayerManeger::CollisonTest = false;

    if (atCheckpoint) {
        CameraMovement* camera = CameraMovement::instance.get();
        if (camera && camera->Zoom) camera->zoom();
        glm::vec3 at = Checkpoint->transform().position();
        moveHeroTo(at);
        if (h) {
            // The x comes from the moved hero but the height from the checkpoint: a checkpoint at
            // y 3 puts this object at y 4.
            glm::vec3 p = h->gameObject()->transform().position();
            Transform& self = gameObject()->transform();
            self.setPosition({p.x, at.y + 1, self.position().z});
        }
        Revieved = false;
        if (Initialization* i = init())
            if (GameObject* cage = i->BossCageTrigger.get())
                if (auto* arena = cage->getComponent<::BossCageTrigger>()) arena->CageUp();
    } else {
        // The revive count returns to 0 with the fresh attempt, so a boss level can earn three
        // stars again.
        Revive = 0;
        spawnLevel();
        levelDone_ = false;
        if (h) h->CoinsCount = 0;
        setCoinLabel(0);
        localStarTargetEnemy = LocalStarTargetCoins = LocalStarTargetObjectives = 0;
        if (!isBossLevel(CurrentLevel)) show(ObjectivePopUp, true);
        Initialization::ObjectiveCompleted = 0;
        Initialization::ObjectiveComplete = false;
        if (Button* objective = Objective.get()) objective->interactable = false;
        MovementPlayer::Score = 0;
        moveHeroTo(PlayerStartPosition);
    }

    stopHeroWalking();
    if (CameraMovement* camera = objC.get()) camera->cam();
    if (h) h->collidedLeft = h->collidedRight = false;
    refreshBars();
    show(GameOverPopUp, false);
    Statemachine::selectedState = GameState::Playing;
    Log::trace("Ideal");
    heroIdle();
    Physics::ignoreLayerCollision(GameLayer::Enemy, GameLayer::Enemy, true);
    // The object the camera follows is looked up separately, so its contact flags are cleared even
    // if it is not the one hero() returned.
    if (CameraMovement* camera = CamObj.get())
        if (GameObject* player = camera->player.get())
            if (auto* followed = player->getComponent<MovementPlayer>())
                followed->collidedLeft = followed->collidedRight = false;

    IntrestedInRevive = false;
    resetCountdownLabel();
    startRoutine(lateFun());
}

// Waits for the end of the frame so that hiding the HUD's last child comes after whatever the rest
// of this frame does to it. Without a HUD or children nothing happens.
Routine LevelManeger::lateFun() {
    co_await endOfFrame();
    if (GameObject* hud = Singles::hudObject()) {
        Transform& t = hud->transform();
        if (t.childCount() > 0) t.getChild(t.childCount() - 1)->gameObject()->setActive(false);
    }
}
