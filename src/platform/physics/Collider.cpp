/*
 * Describes the shared collider fields to reflection and forwards enable, disable and destroy to
 * the current physics world, doing nothing when there is none. The owning body is searched for on
 * every call rather than stored.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(Collider) {
    t.field("isTrigger", &Collider::isTrigger);
    t.field("friction", &Collider::friction);
    t.field("bounciness", &Collider::bounciness);
}

Collider::~Collider() = default;

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->colliderEnabled(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->colliderDisabled(*this);
}

void Collider::onDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->colliderDestroyed(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The walk starts at the collider's own object, so the nearest body wins; a disabled one is
    // passed over and the search goes on upwards.
    for (const Transform* t = transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}
