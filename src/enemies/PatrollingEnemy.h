#pragma once
// Walks an object back and forth along its way points, turning at each (walkers), and also drives
// moving platforms: a floating bonus bar (tag "FloatingBarBonus") travels from way point 0 to way
// point 1 once, stops there and lets the hero go; an object tagged "Static" carries the hero while
// the hero is inside its trigger zone.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <vector>

class PatrollingEnemy : public Component {
public:
    std::vector<Ref<GameObject>> patrol; // way points, visited in order
    int Currentpoint = 0;                // index of the way point being approached
    float moveSpeed = 0;                 // units per second
    bool DropDown = false;               // a bonus bar drops its sensor (child 1) at the end
    bool MovingBar = false;              // the parent's last child follows this object
    bool NotFlip = false;                // never mirrored (platforms, spiders)
    Ref<GameObject> ColliderBar;         // the follower of a moving bar

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    /// Mirrors the object horizontally, unless NotFlip.
    void flip();

private:
    void reachedBonusPoint();
};
