#pragma once
// A zone in front of an obstacle that blocks the hero's forward walking; one named "EndBlock"
// never blocks.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class LeftCollider : public Component {
public:
    bool triggered = false;     // the hero entered
    Ref<GameObject> player;     // the hero that entered
    bool PlayerEntered = false; // release the hero once it no longer stays
    bool Stay = true;

    void update() override;
    void onDestroy() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};
