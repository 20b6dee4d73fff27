#pragma once
// Sub-levels and bonus rooms: the level controller reads whether the hero is inside one.

#include "platform/core/Component.h"

class LevelToSub : public Component {
public:
    static inline bool OnSubLevel = false; // the hero is inside a sub-level or bonus room
};
