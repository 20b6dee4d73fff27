#pragma once
// One firefly of a night level's glow: it only knows how to remove itself when its time is up.

#include "platform/core/Component.h"

class GlowNight : public Component {
public:
    /// Removes this particle's object after `seconds` of game time.
    void Destoryobject(float seconds);
};
