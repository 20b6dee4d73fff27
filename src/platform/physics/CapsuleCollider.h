#pragma once

#include "platform/physics/Collider.h"

enum class CapsuleDirection { Vertical, Horizontal };

/// A rectangle with round ends: size is the full width and height; the ends are on the long
/// axis named by direction. A capsule shorter than it is wide is a circle.
class CapsuleCollider : public Collider {
public:
    glm::vec2 size{0.5f, 1.0f}; // metres before scale
    CapsuleDirection direction = CapsuleDirection::Vertical;
    glm::vec2 offset{0.0f};

    ColliderKind kind() const override { return ColliderKind::Capsule; }
};
