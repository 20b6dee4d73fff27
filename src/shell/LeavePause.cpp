/*
 * Polls for lost focus, regained focus and an unplugged gamepad, and answers by pausing the level,
 * holding the music and saving progress. Regaining focus only gives back music that the loss had
 * paused; the level itself stays as it is.
 */
#include "shell/LeavePause.h"
#include "level/Singles.h"

#include "level/GameManeger.h"
#include "level/Statemachine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "hero/Progress.h"

REFLECT_COMPONENT(LeavePause) {}

namespace {

// Both scenes place one on their SdkManeger; only one acts in a frame.
int64_t handledFrame = -1;

void pauseLevel() {
    if (GameObject* camera = Singles::cameraObject())
        if (auto* game = camera->getComponent<GameManeger>()) game->OnPause();
}

AudioSource* music() {
    GameObject* camera = Singles::cameraObject();
    return camera ? camera->getComponent<AudioSource>() : nullptr;
}

}  // namespace

void LeavePause::update() {
    bool lost = Input::focusLost(), gained = Input::focusGained(), unplugged = Input::gamepadDisconnected();
    if (!lost && !gained && !unplugged) return;
    int64_t frame = Engine::current().frameCount();
    // The frame number is shared by all instances, so a second one updated in the same frame stops
    // here instead of handling the same event twice.
    if (handledFrame == frame) return;
    handledFrame = frame;
    if (unplugged) {
        pauseLevel();
        Log::info("gamepad disconnected: the level is paused");
    }
    if (lost) {
        pauseLevel();
        AudioSource* m = music();
        // Only music that was sounding is held, so a track already stopped or paused is not
        // started on return.
        musicHeld_ = m && m->isPlaying();
        if (musicHeld_) m->pause();
        Progress::save();
        Log::info("focus lost: play paused, music stopped, store flushed");
    }
    if (gained) {
        // A paused level keeps its music paused until it is resumed; a menu's plays on.
        AudioSource* m = music();
        if (musicHeld_ && m && m->isPaused() && Statemachine::State() != GameState::Paused) m->play();
        musicHeld_ = false;
        Log::info("focus gained");
    }
}
