#include "hero/PowerUps.h"

#include "hero/PlayerManeger.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(PowerUps) {
    t.field("Shield", &PowerUps::Shield);
    t.field("totalPowerUps", &PowerUps::totalPowerUps);
    t.field("MagnetTime", &PowerUps::MagnetTime);
    t.field("ShieldTime", &PowerUps::ShieldTime);
    t.field("TimeOut2x", &PowerUps::TimeOut2x);
    t.handler("setPowerUps", &PowerUps::setPowerUps);
    t.handler("disablePowerUps", &PowerUps::disablePowerUps);
}

void PowerUps::setPowerUps() {
    MagnetTime = PlayerManeger::MagnetDuration;
    ShieldTime = PlayerManeger::ShieldDuration;
    TimeOut2x = PlayerManeger::Duration2x;
}

// No power-up can be switched on yet, so there is nothing to switch off.
void PowerUps::disablePowerUps(int) {}
