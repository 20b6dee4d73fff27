#pragma once
// On level objects with a collider and a trigger zone: stops the hero, lands it, and eats the
// hero's projectiles.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class PlayerMovementHelper : public Component {
public:
    void onCollisionEnter(Collision& collision) override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
};
