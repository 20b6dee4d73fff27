#pragma once
// A chaser: once the hero is within TrigerDist it turns to look at the hero and closes in along
// its forward direction, stopping MinDist short. A chaser that physics holds on the ground (a
// dynamic body under gravity) runs along it: it closes in along x only and falls where the ground
// ends; a flier closes in straight.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class triggeredEnemy : public Component {
public:
    float MoveSpeed = 4;   // units per second
    float MaxDist = 10;    // units; kept for the scenes, not consulted
    float TrigerDist = 10; // units: the hero is noticed within this distance
    Ref<Transform> Player; // the hero; a level cannot point at him, so unset means "Player"
    float MinDist = 5;     // units: no closer than this

    void start() override;
    void update() override;
};
