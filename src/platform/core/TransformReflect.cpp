// The transform in the reflection registry, so that scenarios and debug dumps reach it like any
// other component (//Player:Transform.position.x). Data files set it through "position",
// "rotation" and "scale" instead, and cloning copies it directly.

#include "platform/core/Transform.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(Transform) {
    t.field("localPosition", &Transform::localPosition);
    t.field("localRotation", &Transform::localRotation);
    t.field("localScale", &Transform::localScale);
    t.property<glm::vec3>(
        "position", [](const Transform& x) { return x.position(); },
        [](Transform& x, const glm::vec3& v) { x.setPosition(v); });
    t.property<glm::quat>(
        "rotation", [](const Transform& x) { return x.rotation(); },
        [](Transform& x, const glm::quat& q) { x.setRotation(q); });
    t.property<glm::vec3>(
        "localEulerAngles", [](const Transform& x) { return x.localEulerAngles(); },
        [](Transform& x, const glm::vec3& v) { x.setLocalEulerAngles(v); });
    t.property<glm::vec3>(
        "eulerAngles", [](const Transform& x) { return x.eulerAngles(); },
        [](Transform& x, const glm::vec3& v) { x.setEulerAngles(v); });
}
