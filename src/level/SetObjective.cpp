/*
 * Registers the objective type under two names, the field ObjType and the property State, both
 * reaching the same value.
 */
#include "level/SetObjective.h"

#include "platform/reflect/Reflect.h"

REFLECT_ENUM(ObjectiveType, {{"EnemyKill", 0}, {"AnimalFree", 1}});

REFLECT_COMPONENT(SetObjective) {
    t.field("ObjType", &SetObjective::ObjType);
    t.property<ObjectiveType>(
        "State", [](const SetObjective& s) { return s.State(); },
        [](SetObjective& s, const ObjectiveType& v) { s.State(v); });
}
