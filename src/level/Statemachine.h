#pragma once
// The one game state every component reads: a level running, paused, or the map shown. Writing
// it through State() also applies what belongs to the new state (time stops for a pause,
// restarts on resume); writing selectedState directly does not.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

enum class GameState { Playing = 0, Paused = 1, InMap = 2, Revive = 3, Resume = 4 };

class Statemachine : public Component {
public:
    static inline GameState selectedState = GameState::Playing;
    static inline Ref<Statemachine> instance;

    void awake() override;

    /// The current state.
    static GameState State() { return selectedState; }
    /// Stores the state and applies it: Paused stops time; Resume restarts it, hides the pause
    /// panel and becomes Playing; Revive becomes Playing.
    static void State(GameState value);
};
