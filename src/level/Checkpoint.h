#pragma once
// A checkpoint in a level: the first time the hero enters it, it becomes the place a
// checkpoint revive returns to, and its flag (child 0) starts to wave.

#include "platform/core/Component.h"

class Checkpoint : public Component {
public:
    bool trigger = false; // reached in this copy of the level

    void onTriggerEnter(Collider& other) override;
};
