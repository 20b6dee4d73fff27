#include "enemies/BossCageTrigger.h"

#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(BossCageTrigger) {
    t.handler("CageUp", &BossCageTrigger::CageUp);
}

// The arena has no gates or cannons yet, so there is nothing to re-arm.
void BossCageTrigger::CageUp() {}
