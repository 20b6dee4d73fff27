/*
 * Removes its own object after a delay the caller gives.
 */
#include "level/GlowNight.h"

#include "platform/core/Engine.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(GlowNight) {}

void GlowNight::Destoryobject(float seconds) {
    Destroy(gameObject(), seconds);
}
