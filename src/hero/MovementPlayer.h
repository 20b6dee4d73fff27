#pragma once
// The hero's component on the object "Player". The level controller reads and resets these
// fields between attempts; walking, jumping, shooting and damage are the hero's own and are
// added with its controls.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Text;

class MovementPlayer : public Component {
public:
    bool back = false;    // walking back
    bool flipped = false; // facing back (mirrored)
    int CoinsCount = 0;   // coins picked up in this attempt
    Ref<Text> CoinsText;  // the in-level coin counter
    int HealthCount = 0;
    int EnergyCount = 0;
    bool collidedLeft = false;   // forward walking is blocked
    bool collidedRight = false;  // backward walking is blocked
    static inline int Score = 0; // score of the current attempt
    bool alive = true;

    /// Walk control: 1 forward, 2 stop forward, 3 back, 4 stop back.
    void move(int m);
    /// Mirrors the hero to face the other way.
    void flip();
};
