/*
 * Describes the box's own fields to reflection, with Collider as base.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT_BASE(BoxCollider, Collider) {
    t.field("size", &BoxCollider::size);
    t.field("offset", &BoxCollider::offset);
}
