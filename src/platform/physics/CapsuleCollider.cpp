/*
 * Describes the capsule's fields to reflection, with Collider as base, and pairs direction's names
 * with their enum values.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/reflect/Reflect.h"

REFLECT_ENUM(CapsuleDirection, {{"Vertical", 0}, {"Horizontal", 1}});

REFLECT_COMPONENT_BASE(CapsuleCollider, Collider) {
    t.field("size", &CapsuleCollider::size);
    t.field("direction", &CapsuleCollider::direction);
    t.field("offset", &CapsuleCollider::offset);
}
