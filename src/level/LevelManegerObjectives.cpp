// The level's objective: objective items, freeing caged animals and the finish gate.

#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/CameraMovement.h"
#include "level/LevelManeger.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shell/Settings.h"

namespace {
constexpr int eventScore = 1000;        // score for an item, an animal
constexpr float cageRemoveDelay = 1.0f; // s of game time: the cage's opening plays first
constexpr float gateRemoveDelay = 0.9f; // s of game time: the gate's break plays first
constexpr double messageSeconds = 1.5;  // s of real time: readable while paused too
constexpr int gateVibrationMs = 300;

Animator* animatorOf(GameObject* g) {
    if (auto* a = g->getComponent<Animator>()) return a;
    return g->getComponentInParent<Animator>();
}
} // namespace

void LevelManeger::freeAnimal() {
    GameObject* cage = CurrentObject.get();
    if (!cage || !(cage->compareTag("Cage") || cage->compareTag("CageMonkey"))) return;
    showAction(false);
    playSound(10);
    if (Animator* anim = animatorOf(cage)) anim->setTrigger("Free");
    totalObjectiveCompleted += 1;
    Transform* parent = cage->transform().parent();
    Destroy(parent ? parent->gameObject() : cage, cageRemoveDelay);
    MovementPlayer::Score += eventScore;
    playSound(10);
    PlayerManeger::UpdatePlayerScore(6, 0);
    // The same cage cannot be freed twice while its opening plays.
    CurrentObject.reset();
}

void LevelManeger::pickObjectiveItem() {
    GameObject* item = CurrentObject.get();
    // A second notice for an item already taken (two hero colliders, or one frame late) is ignored.
    if (!item || lastObjectiveItem_ == item) return;
    lastObjectiveItem_ = item;
    Destroy(item);
    Initialization::ObjectiveCompleted += 1;
    playSound(19);
    MovementPlayer::Score += eventScore;
    if (CurrentLevel == 0) show(TutorialPopUp, true);
    if (Initialization::ObjectiveCompleted >= needAt(ObjectiveNumber, "ObjectiveNumber", CurrentLevel)) {
        if (Button* objective = Objective.get()) objective->interactable = true;
        Initialization::ObjectiveComplete = true;
    }
}

void LevelManeger::useFinishGate() {
    if (!Initialization::ObjectiveComplete) {
        stopRoutine(incompleteRoutine_);
        incompleteRoutine_ = startRoutine(LevelIncomplete(CompleteObjectiveText));
        return;
    }
    if (GameObject* gate = CurrentObject.get()) {
        if (Animator* anim = animatorOf(gate)) anim->setTrigger("Destroy");
        Destroy(gate, gateRemoveDelay);
    }
    playSound(9);
    if (MovementPlayer* h = hero()) h->collidedLeft = false;
    if (CameraMovement* camera = CameraMovement::instance.get()) camera->cameraShake(0.2f, 1.0f);
    if (Settings* settings = Settings::find("SettingPop")) {
        settings->setUpOnce();
        if (settings->Vibrate) Device::vibrate(gateVibrationMs);
    }
    showAction(false);
}

Routine LevelManeger::LevelIncomplete(std::string message) {
    GameObject* panel = LevelIncompletePopUp.get();
    if (!panel) co_return;
    if (Text* label = panel->getComponentInChildren<Text>(true)) label->text = message;
    panel->setActive(true);
    co_await WaitForSecondsRealtime(messageSeconds);
    if (GameObject* still = LevelIncompletePopUp.get()) still->setActive(false);
}
