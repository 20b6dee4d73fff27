#pragma once
// A chaser: once the hero is within TrigerDist it turns to look at the hero and closes in along
// its forward direction, stopping MinDist short.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class triggeredEnemy : public Component {
public:
    float MoveSpeed = 4;   // units per second
    float MaxDist = 10;    // units; kept for the scenes, not consulted
    float TrigerDist = 10; // units: the hero is noticed within this distance
    Ref<Transform> Player; // the hero, set in the scene
    float MinDist = 5;     // units: no closer than this

    void update() override;
};
