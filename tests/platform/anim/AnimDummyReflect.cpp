/*
 * Registers Mood and AnimDummy with the reflection system, so that tracks and events in clip JSON
 * can find its fields and handlers by these strings.
 */
#include "AnimFixture.h"

REFLECT_ENUM(Mood, {{"Calm", 0}, {"Angry", 1}});

REFLECT_COMPONENT(AnimDummy) {
    t.field("power", &AnimDummy::power);
    t.field("tint", &AnimDummy::tint);
    t.field("frame", &AnimDummy::frame);
    t.field("lit", &AnimDummy::lit);
    t.field("offset", &AnimDummy::offset);
    t.field("mood", &AnimDummy::mood);
    t.field("caption", &AnimDummy::caption);
    t.field("marks", &AnimDummy::marks);
    t.handler("hit", &AnimDummy::hit);
    t.handler("hitN", &AnimDummy::hitN);
}
