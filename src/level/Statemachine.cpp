/*
 * Holds the game state in a static and runs the side effects of a change through State(value).
 * Resume and Revive are passing states: each calls State again and ends in Playing, so code that
 * reads the state after the call does not see them.
 */
#include "level/Statemachine.h"

#include "level/LevelManeger.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"

REFLECT_ENUM(GameState, {{"Playing", 0}, {"Paused", 1}, {"InMap", 2}, {"Revive", 3}, {"Resume", 4}});

REFLECT_COMPONENT(Statemachine) {
    t.staticField("selectedState", &Statemachine::selectedState);
    t.staticField("instance", &Statemachine::instance);
    // Writing State from a scenario runs the change handling, as the game's own writes do.
    t.property<GameState>(
        "State", [](const Statemachine&) { return Statemachine::State(); },
        [](Statemachine&, const GameState& s) { Statemachine::State(s); });
}

void Statemachine::awake() {
    instance = this;
}

void Statemachine::State(GameState value) {
    // Stored before the switch, because the nested calls below store Playing; storing afterwards
    // would overwrite it.
    selectedState = value;
    switch (value) {
    case GameState::Resume:
        Time::setTimeScale(1);
        if (LevelManeger* level = LevelManeger::instance.get())
            if (GameObject* pause = level->PausePopUp.get()) pause->setActive(false);
        State(GameState::Playing);
        break;
    case GameState::Revive:
        // Unlike Resume, this leaves the time scale and the pause panel as they are.
        State(GameState::Playing);
        break;
    case GameState::Paused:
        Time::setTimeScale(0);
        break;
    case GameState::Playing:
    case GameState::InMap:
        break;
    }
}
