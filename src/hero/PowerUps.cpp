/*
 * Runs the hero's timed power-ups. setPowerUps must have copied the durations before a power-up
 * starts. The caller then sets a flag and calls ManageCorutines, which shows the visual and starts
 * a timeout; when the wait ends, disablePowerUps clears the flag and hides the visual. While the
 * magnet flag is on, coins inside the trigger zone are told to move.
 */
#include "hero/PowerUps.h"

#include "hero/Coins.h"
#include "hero/PlayerManeger.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(PowerUps) {
    t.field("Magnet", &PowerUps::Magnet);
    t.field("Shield", &PowerUps::Shield);
    t.field("totalPowerUps", &PowerUps::totalPowerUps);
    t.field("power2x", &PowerUps::power2x);
    t.field("MagnetPower", &PowerUps::MagnetPower);
    t.field("MagnetTime", &PowerUps::MagnetTime);
    t.field("ShieldTime", &PowerUps::ShieldTime);
    t.field("TimeOut2x", &PowerUps::TimeOut2x);
    t.handler("setPowerUps", &PowerUps::setPowerUps);
    t.handler("ManageCorutines", &PowerUps::ManageCorutines);
    t.handler("disablePowerUps", &PowerUps::disablePowerUps);
}

namespace {
// Children of this object by what they show.
constexpr int shieldVisual = 0, magnetVisual = 1, icon2x = 2;
} // namespace

void PowerUps::onTriggerStay(Collider& other) {
    if (!Magnet) return;
    GameObject* o = other.gameObject();
    if (!o->compareTag("Coins")) return;
    // The coin moves itself every frame from now on; moving it here as well would pull it at
    // twice the speed while it is in reach.
    if (Coins* coin = o->getComponent<Coins>()) {
        // Nothing in this class clears the coin's flag again, so leaving the zone or the magnet's
        // end does not reset it from here.
        coin->magnetAcitve = true;
        coin->speedMagnet = MagnetPower;
    }
}

void PowerUps::setPowerUps() {
    MagnetTime = PlayerManeger::MagnetDuration;
    ShieldTime = PlayerManeger::ShieldDuration;
    TimeOut2x = PlayerManeger::Duration2x;
}

// These kinds are one higher than those of disablePowerUps: the magnet starts as 1 and ends as 0.
void PowerUps::ManageCorutines(int a) {
    switch (a) {
    case 1:
        showChild(magnetVisual, true);
        startRoutine(MagnetTimeout());
        break;
    case 2:
        showChild(shieldVisual, true);
        startRoutine(ShieldTimeout());
        break;
    case 3:
        showChild(icon2x, true);
        startRoutine(Timeout2x());
        break;
    default:
        break;
    }
}

void PowerUps::disablePowerUps(int a) {
    switch (a) {
    case 0:
        Magnet = false;
        showChild(magnetVisual, false);
        break;
    case 1:
        Shield = false;
        showChild(shieldVisual, false);
        break;
    case 2:
        power2x = false;
        showChild(icon2x, false);
        break;
    default:
        break;
    }
}

void PowerUps::showChild(int index, bool on) const {
    Transform* t = transform();
    // A missing child is skipped, so the flag and timeout work without a visual: with two
    // children, index 2 does nothing.
    if (index < t->childCount()) t->getChild(index)->gameObject()->setActive(on);
}

// With 10 seconds, a magnet taken at second 0 and another at second 6 end together at second 10;
// the second timeout then fires at 16 and clears the flag again.
Routine PowerUps::MagnetTimeout() {
    co_await WaitForSeconds(MagnetTime);
    disablePowerUps(0);
}

Routine PowerUps::ShieldTimeout() {
    co_await WaitForSeconds(ShieldTime);
    disablePowerUps(1);
}

Routine PowerUps::Timeout2x() {
    co_await WaitForSeconds(TimeOut2x);
    disablePowerUps(2);
}
