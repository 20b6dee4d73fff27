#pragma once

#include "platform/physics/Collider.h"

/// A disc; the radius grows with the larger of the object's x and y scale.
class CircleCollider : public Collider {
public:
    float radius = 0.5f; // metres before scale
    glm::vec2 offset{0.0f};

    ColliderKind kind() const override { return ColliderKind::Circle; }
};
