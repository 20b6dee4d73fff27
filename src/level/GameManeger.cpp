/*
 * Passes button presses on to the level controller, the state machine, the guide or the scene
 * loader, and freezes the camera while the hero is in the component's trigger. The camera
 * reference is filled in start() and serves both the trigger and Map(). OnPause() and OnResume()
 * work as a pair around the music source on this object and the game state.
 */
#include "level/GameManeger.h"
#include "level/Singles.h"

#include "hero/MovementPlayer.h"
#include "level/CameraMovement.h"
#include "level/GuideScript.h"
#include "level/LevelManeger.h"
#include "level/Statemachine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "shell/SoundManeger.h"

REFLECT_COMPONENT(GameManeger) {
    t.field("obj", &GameManeger::obj);
    t.handler("Map", &GameManeger::Map);
    t.handler("Restart", &GameManeger::Restart);
    t.handler("OnResume", &GameManeger::OnResume);
    t.handler("OnPause", &GameManeger::OnPause);
    t.handler("NextText", &GameManeger::NextText);
    t.handler("reset", &GameManeger::reset);
}

namespace {

void hide(const Ref<GameObject>& panel) {
    if (GameObject* g = panel.get()) g->setActive(false);
}

} // namespace

void GameManeger::start() {
    obj = Singles::camera();
}

void GameManeger::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag("Hero"))
        if (CameraMovement* camera = obj.get()) camera->camFreeze = true;
}

void GameManeger::onTriggerExit(Collider& other) {
    if (other.gameObject()->compareTag("Hero"))
        if (CameraMovement* camera = obj.get()) camera->camFreeze = false;
}

void GameManeger::Map() {
    LevelManeger* level = LevelManeger::instance.get();
    if (level) hide(level->GameOverMenu);
    Time::setTimeScale(1);
    // The hero is reached through the camera that follows him. Gravity and forces do not move a
    // kinematic body, so he stays where he is behind the map until StartLevel() makes the body
    // dynamic again.
    if (CameraMovement* camera = obj.get())
        if (GameObject* hero = camera->player.get())
            if (auto* body = hero->getComponent<Rigidbody>()) body->isKinematic = true;
    Statemachine::State(GameState::InMap);
    if (level) level->Map();
}

void GameManeger::Restart() {
    LevelManeger* level = LevelManeger::instance.get();
    if (level) level->RestartLevel();
    Statemachine::State(GameState::Resume);
    if (level) {
        hide(level->GameOverPopUp);
        hide(level->GameOverMenu);
    }
    Log::trace("reset");
}

void GameManeger::OnResume() {
    // The setting is asked at the moment of resuming, so music switched off during the pause stays
    // silent.
    if (SoundManeger::settingOn(Progress::Key::Music))
        if (auto* music = getComponent<AudioSource>()) music->play();
    Statemachine::State(GameState::Resume);
}

void GameManeger::OnPause() {
    LevelManeger* level = LevelManeger::instance.get();
    // A second press finds the state no longer Playing and changes nothing.
    if (!level || Statemachine::State() != GameState::Playing) return;
    // Only a running level pauses: not a finished one, not a lost one.
    if (GameObject* done = level->LevelCompletePop.get(); done && done->activeInHierarchy()) return;
    MovementPlayer* hero = Singles::hero();
    if (hero && !hero->alive) return;
    if (GameObject* pause = level->PausePopUp.get()) pause->setActive(true);
    if (auto* music = getComponent<AudioSource>()) music->pause();
    // Set after the early returns, so a refused pause leaves the state as it was.
    Statemachine::State(GameState::Paused);
}

void GameManeger::NextText() {
    // The guide is found by the name of his object, so renaming that object cuts the button off
    // from him.
    if (GameObject* guide = GameObject::Find("Old man_1_0"))
        if (auto* script = guide->getComponent<GuideScript>()) script->Nexttext();
}

void GameManeger::reset() {
    SceneManager& scenes = Engine::current().scenes();
    scenes.loadScene(scenes.activeBuildIndex());
}
