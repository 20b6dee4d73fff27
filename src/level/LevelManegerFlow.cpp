// Completing a level, its stars, the next level and the way back to the map.

#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/CameraMovement.h"
#include "level/GameLayers.h"
#include "level/LevelManeger.h"
#include "level/LevelToSub.h"
#include "level/SetObjective.h"
#include "level/Statemachine.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/GameServices.h"
#include "hero/Progress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AdsControl.h"
#include "services/GPGSIds.h"

#include <string>

namespace {
constexpr double starDelay = 0.75;            // s of game time before the stars show
} // namespace

// ---- completion --------------------------------------------------------------------------

void LevelManeger::completeLevel() {
    // Reached too early, the flag says what is missing, as the gate does; it pays out once per attempt.
    if (levelDone_) return;
    if (!Initialization::ObjectiveComplete) {
        // Touching the flag again stops the earlier message first; otherwise its 1.5 s timer would
        // run out and hide the panel in the middle of the new message.
        stopRoutine(incompleteRoutine_);
        incompleteRoutine_ = startRoutine(LevelIncomplete(FinishIncompleteText.empty() ? CompleteObjectiveText : FinishIncompleteText));
        return;
    }
    // Set before anything is paid, so a second touch of the flag returns at the top. NextLevel,
    // Map and a full restart clear it; a checkpoint revive leaves it as it is.
    levelDone_ = true;
    MovementPlayer* h = hero();

    stopMusic();
    playSound(6);
    PlayerManeger::UpdatePlayerScore(4, MovementPlayer::Score);
    askOfferwallCredits();
    // The callback holds its own Ref instead of the controller and looks the panel up when it
    // runs, so a panel that has gone in the meantime is simply not opened.
    Ref<GameObject> panel = LevelCompletePop;
    auto openPanel = [panel] {
        if (GameObject* g = panel.get()) g->setActive(true);
    };
    if (AdsControl* ads = AdsControl::Instance())
        ads->ShowInterstitialAd2(openPanel);
    else
        openPanel();
    if (Text* label = ScoreText.get()) label->text = std::to_string(MovementPlayer::Score);
    if (GameObject* p = LevelCompletePop.get())
        if (Transform* parent = p->transform().parent())
            if (Transform* grand = parent->parent(); grand && grand->childCount() > 1)
                grand->getChild(1)->gameObject()->setActive(false);
    if (h) h->collidedLeft = true;
    // Whatever is still held or still patrolling, a won level can no longer be lost.
    if (h) h->standDown(true);

    // Level indices start at 0, and only the furthest level moves the mark: with LevelUnlocked at
    // 4, finishing level 4 unlocks 5, while replaying level 2 changes nothing.
    if (CurrentLevel >= PlayerManeger::LevelUnlocked) PlayerManeger::UnlockLevel(CurrentLevel + 1);
    GameServices::current().reportAchievement(GPGSIds::achievement_clear_level_1, 100.0);
    int coins = h ? h->CoinsCount : 0;
    PlayerManeger::UpdatePlayerScore(3, coins);
    Progress::earnCoins(coins);

    int stars = starsEarned();
    Progress::raiseStars(CurrentLevel, stars);
    // Cue 4 has no clip: with the clip cleared above the panel stays quiet.
    playMusic(4);
    startRoutine(StarUnlock(stars));
}

// Returns 1 to 3. A boss level counts revives: none gives 3, one gives 2, more give 1. Elsewhere
// finishing is worth one star, the coin target a second and the objective target a third. With
// targets of 30 coins and 5 kills, 32 coins and 4 kills give 2 stars, and so do 20 coins and 5
// kills.
int LevelManeger::starsEarned() {
    if (isBossLevel(CurrentLevel)) return Revive == 0 ? 3 : Revive == 1 ? 2 : 1;
    int stars = LocalStarTargetCoins >= needAt(StarTargetCoins, "StarTargetCoins", CurrentLevel) ? 2 : 1;
    // This one threshold serves both objective kinds, kills and freed animals.
    int third = needAt(StarTargetEnemy, "StarTargetEnemy", CurrentLevel);
    const SetObjective* objective = nullptr;
    if (GameObject* clone = CurrentLevelClone.get()) objective = clone->getComponent<SetObjective>();
    if (!objective) return stars;
    switch (objective->ObjType) {
    case ObjectiveType::EnemyKill:
        if (localStarTargetEnemy >= third) stars += 1;
        break;
    case ObjectiveType::AnimalFree:
        LocalStarTargetObjectives = totalObjectiveCompleted;
        if (totalObjectiveCompleted >= third) stars += 1;
        break;
    }
    return stars;
}

Routine LevelManeger::StarUnlock(int stars) {
    co_await WaitForSeconds(starDelay);
    if (stars >= 1 && stars <= 3) showStars(stars);
}

// ---- next level --------------------------------------------------------------------------

void LevelManeger::NextLevel() {
    Revive = 0;
    hideBossBar();
    Log::trace(std::to_string(CurrentLevel));
    // The last index played is FinalLevel - 2. With FinalLevel at 40, level 37 still moves on to
    // 38; at 38 the notice opens and the index stays, and a higher index returns below without a
    // notice.
    if (CurrentLevel + 2 == FinalLevel) {
        showGameComplete(" More Levels Coming Soon ", "Check For Update");
        return;
    }
    if (CurrentLevel + 2 > FinalLevel) return;
    // Indices 4, 9, 14 and so on bring up the rating request, and the change of level carries on
    // behind it because nothing returns here.
    if ((CurrentLevel + 1) % 5 == 0)
        showGameComplete("Thanks for Playing.Would you like to Rate us ?", "Rate Us");

    Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::Enemy, false);
    PlayerManeger::CollisonTest = false;
    Log::trace(std::to_string(CurrentLevel));

    MovementPlayer* h = hero();
    Checkpoint.reset();
    NightLevelOn = false;
    if (h) h->collidedLeft = false;
    Time::setTimeScale(1);
    MovementPlayer::Score = 0;
    ReviveCost = 100;
    setReviveCostLabel();
    showAction(false);

    if (GameObject* old = CurrentLevelClone.get()) Destroy(old);
    CurrentLevelClone.reset();
    showCanvasControls();
    if (Button* objective = Objective.get()) objective->interactable = false;
    playMusic(1);

    if (h) h->CoinsCount = 0;
    setCoinLabel(0);
    faceForward();

    // The index moves before the background, time of day and unlock steps, which all read the new
    // value.
    CurrentLevel += 1;
    levelDone_ = false;
    if (!isBossLevel(CurrentLevel)) show(ObjectivePopUp, true);
    chooseWorldBackground();
    if (isBossLevel(CurrentLevel)) {
        Transform& t = gameObject()->transform();
        for (int i = 0; i < 2 && i < t.childCount(); ++i)
            t.getChild(i)->gameObject()->setActive(false);
        playMusic(8);
    }
    applyTimeOfDay(DayCaller::NextLevel);
    if (PlayerManeger::LevelUnlocked < CurrentLevel) PlayerManeger::UnlockLevel(CurrentLevel);
    // Moving on starts a level too: it counts towards the levels played.
    PlayerManeger::UpdatePlayerScore(5, 0);

    spawnLevel();
    show(LevelCompletePop, false);

    moveHeroTo(PlayerStartPosition);
    if (CameraMovement* camera = objC.get()) camera->cam();
    if (h) {
        h->alive = true;
        // The hero must already stand at the start, as its position is read back here: a hero at
        // (4, 1) puts this object at (4, 2.5), with its own z kept.
        glm::vec3 p = h->gameObject()->transform().position();
        Transform& self = gameObject()->transform();
        self.setPosition({p.x, p.y + 1.5f, self.position().z});
    }
    stopHeroWalking();

    Initialization::ObjectiveCompleted = 0;
    refillHero();
    refreshBars();
    showCanvasControls();
    // The flag is static and outlives the level copy. Left true, it would let the new level be
    // completed without its objective.
    Initialization::ObjectiveComplete = false;

    Physics::ignoreLayerCollision(GameLayer::Enemy, GameLayer::Enemy, true);
    IntrestedInRevive = false;
    resetCountdownLabel();
}

// ---- back to the map ---------------------------------------------------------------------

void LevelManeger::Map() {
    MovementPlayer* h = hero();
    // A kinematic body is not moved by gravity or contacts, so the hero holds still while the
    // level under it is taken away.
    setHeroKinematic(true);
    show(TutorialPopUp, false);
    hideBossBar();
    Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::Enemy, false);
    if (gameObject()->transform().childCount() > 0)
        gameObject()->transform().getChild(0)->gameObject()->setActive(false);
    PlayerManeger::CollisonTest = false;
    show(GameCompletePopUp, false);

    if (CameraMovement* camera = CameraMovement::instance.get()) {
        camera->ChangeBG(1);
        if (GameObject* bg = camera->BG.get()) bg->transform().localScale = MainBgSize;
    }
    // Leaving from inside a sub-level does not go through LevelToSub::comeOut, so the background,
    // its scale and this flag are put back here.
    LevelToSub::OnSubLevel = false;

    ReviveCost = 100;
    IntrestedInRevive = false;
    NightLevelOn = false;
    setCameraLimits();

    disablePowerUps();
    show(ObjectivePopUp, false);
    // A hero riding on part of the level can be its child; unless it is detached here, destroying
    // the level copy below would take the hero with it.
    if (h) h->gameObject()->transform().setParent(nullptr);
    showStars(0);
    MovementPlayer::Score = 0;

    playMusic(0);
    Statemachine::State(GameState::Resume);

    if (Button* objective = Objective.get()) objective->interactable = false;
    show(PausePopUp, false);
    showAction(false);
    faceForward();

    localStarTargetEnemy = LocalStarTargetCoins = LocalStarTargetObjectives = 0;
    if (GameObject* old = CurrentLevelClone.get()) Destroy(old);
    CurrentLevelClone.reset();
    if (h) h->CoinsCount = 0;
    setCoinLabel(PlayerManeger::TotalCoins);

    show(LevelCompletePop, false);
    refillHero();
    refreshBars();
    Initialization::ObjectiveCompleted = 0;
    Initialization::ObjectiveComplete = false;
    show(GameOverPopUp, false);

    moveHeroTo(PlayerStartPosition);
    stopHeroWalking();
    if (CameraMovement* camera = objC.get()) camera->cam();
    if (h) h->collidedLeft = h->collidedRight = false;
    refillHero();
    refreshBars();

    heroIdle();
    if (h) h->alive = true;
    show(MapScreen, true);
    resetCountdownLabel();
    levelDone_ = false;
    // Replaces the Resume state set earlier, and comes last so the map state begins once level,
    // hero and screens are reset.
    Statemachine::State(GameState::InMap);
}
