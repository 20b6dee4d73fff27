/*
 * Describes the circle's own fields to reflection, with Collider as base.
 */
#include "platform/physics/CircleCollider.h"

#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT_BASE(CircleCollider, Collider) {
    t.field("radius", &CircleCollider::radius);
    t.field("offset", &CircleCollider::offset);
}
