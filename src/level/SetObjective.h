#pragma once
// On the root of every level template: what earns the level's third star.

#include "platform/core/Component.h"

enum class ObjectiveType { EnemyKill = 0, AnimalFree = 1 };

class SetObjective : public Component {
public:
    ObjectiveType ObjType = ObjectiveType::EnemyKill;

    ObjectiveType State() const { return ObjType; }
    void State(ObjectiveType value) { ObjType = value; }
};
