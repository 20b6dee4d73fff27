#pragma once
// The hero's feet probe, on a child of the hero: follows a marker below the hero and lands it
// on platforms.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class PlayerJump : public Component {
public:
    Ref<GameObject> player; // the followed position marker
    float distance = 0;     // units below the marker

    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(Collision& collision) override;
};
