#pragma once
// The sensor above a platform's walking surface (a child of the platform). It switches the
// platform's two solid colliders on only while the hero is inside, so the hero jumps up through
// the platform and lands on it from above; it starts a moving platform's way-point mover on the
// hero's first arrival, lets the hero ride along, and drops a platform named "DropDown".
//
// Platform layout: the platform has a solid BoxCollider, a Rigidbody (kinematic until it drops)
// and, when it moves, a disabled PatrollingEnemy; its child 0 has the second solid BoxCollider.
// A platform whose parent is named "JumpThrough" moves only when it is also a Stick platform.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class MovingPlatformScript : public Component {
public:
    bool Stick = false;        // the hero rides along as a child of the platform
    Ref<GameObject> Player;    // the hero, once it has entered
    bool Dropable = false;     // kept for the scenes; the sensor does not read it
    float Droptime = 0;        // s of game time between the hero's arrival and a "DropDown" platform's fall
    bool NoStickAgain = false; // released for good by DetatchPlayer: the sensor ignores the hero

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    /// Lets the hero go for good, if it is riding: called when a floating bar reaches its end.
    void DetatchPlayer();

    Routine drop();

private:
    GameObject* platform() const;
    void setColliders(bool on) const;
    void startMover() const;
    void carryHero(GameObject& hero) const;
};
