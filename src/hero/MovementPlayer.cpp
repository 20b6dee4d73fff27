#include "hero/MovementPlayer.h"

#include "platform/reflect/Reflect.h"
#include "platform/ui/Text.h"

REFLECT_COMPONENT(MovementPlayer) {
    t.field("back", &MovementPlayer::back);
    t.field("flipped", &MovementPlayer::flipped);
    t.field("CoinsCount", &MovementPlayer::CoinsCount);
    t.field("CoinsText", &MovementPlayer::CoinsText);
    t.field("HealthCount", &MovementPlayer::HealthCount);
    t.field("EnergyCount", &MovementPlayer::EnergyCount);
    t.field("collidedLeft", &MovementPlayer::collidedLeft);
    t.field("collidedRight", &MovementPlayer::collidedRight);
    t.staticField("Score", &MovementPlayer::Score);
    t.field("alive", &MovementPlayer::alive);
    t.handler("move", &MovementPlayer::move);
    t.handler("flip", &MovementPlayer::flip);
}

// The hero does not walk yet: there is no walking state for these to stop or mirror.
void MovementPlayer::move(int) {}

void MovementPlayer::flip() {}
