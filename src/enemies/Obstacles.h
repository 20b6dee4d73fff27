#pragma once
// Turning blades and cannons. An object named "Shooter" fires one CannonBall at TargetLocation
// each time it is enabled (the cannon's animation switches it on and off); any other Obstacles
// object turns its Blades.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <vector>

class Obstacles : public Component {
public:
    std::vector<Ref<GameObject>> Blades;
    Ref<GameObject> CannonBall;     // template of the ball, carrying an EnemyBullet
    Ref<GameObject> TargetLocation; // where the ball flies
    float BladeTurnSpeed = 0;       // degrees per second about each blade's own z

    void onEnable() override;
    void update() override;

private:
    void fire();
};
