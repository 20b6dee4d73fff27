#pragma once
// A health pick-up: gives HealthGain hearts when they fit under the total; consumed either way.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class MovementPlayer;

class RegenHealth : public Component {
public:
    Ref<MovementPlayer> obj; // the hero, found by tag "Hero"
    int HealthGain = 1;

    void awake() override;
    void onTriggerEnter(Collider& other) override;
};
