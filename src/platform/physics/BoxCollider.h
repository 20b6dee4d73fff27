#pragma once

#include "platform/physics/Collider.h"

/// A rectangle, size × the object's scale, centred on offset (in the object's own space).
class BoxCollider : public Collider {
public:
    glm::vec2 size{1.0f, 1.0f}; // metres before scale
    glm::vec2 offset{0.0f};

    ColliderKind kind() const override { return ColliderKind::Box; }
};
