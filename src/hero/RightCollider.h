#pragma once
// A zone behind an obstacle that blocks the hero's backward walking; one named "StartBlock"
// never blocks.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class RightCollider : public Component {
public:
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};
