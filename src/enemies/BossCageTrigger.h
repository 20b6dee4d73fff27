#pragma once
// The trigger of a boss arena; the level controller re-arms it after a checkpoint revive.

#include "platform/core/Component.h"

class BossCageTrigger : public Component {
public:
    /// Resets the arena so that it closes again when the hero comes back.
    void CageUp();
};
