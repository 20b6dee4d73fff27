#pragma once
// Base of the box, circle and capsule colliders, and what a contact notice carries.
//
// Physics lives in the x-y plane: a collider is the 2D outline of its object, placed by the
// object's world position, z rotation and x-y scale. A collider belongs to the nearest Rigidbody
// on its own object or an ancestor; with none it is static scenery. Switching a collider off
// (setEnabled, deactivating or destroying its object) removes it at once and sends the exit / end
// notices of everything it was touching.

#include "platform/core/Component.h"

#include <glm/vec2.hpp>
#include <vector>

class Rigidbody;
struct PhysicsCollider;

enum class ColliderKind { Box, Circle, Capsule };

class Collider : public Component {
public:
    bool isTrigger = false; // reports overlaps instead of colliding
    float friction = 0.4f;  // Coulomb coefficient, 0 = ice
    float bounciness = 0;   // 0 = no bounce, 1 = fully elastic

    ~Collider() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Which of the three shapes this is.
    virtual ColliderKind kind() const = 0;
    /// The body this collider moves with: the nearest active Rigidbody on its object or above, or null.
    Rigidbody* attachedRigidbody() const;

private:
    friend class PhysicsWorld;
    PhysicsCollider* rec_ = nullptr; // the physics world's record while the collider is live
};

/// One point of a solid contact, in world space.
struct ContactPoint {
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f}; // unit; points from the other collider towards this one
    float separation = 0;   // negative while the shapes overlap, metres
};

/// What onCollisionEnter / Stay / Exit receive. The pointers are valid during the notice only.
struct Collision {
    Collider* collider = nullptr;       // the collider that was hit
    Collider* thisCollider = nullptr;   // the receiving side's own collider
    GameObject* gameObject = nullptr;   // the object of the collider that was hit
    Rigidbody* rigidbody = nullptr;     // the body of the collider that was hit, if it has one
    std::vector<ContactPoint> contacts; // empty in onCollisionExit
    // The other body's velocity minus this one's when the contact began (m/s); in onCollisionExit,
    // at the time it ended.
    glm::vec2 relativeVelocity{0.0f};
};
