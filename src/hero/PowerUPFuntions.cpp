/*
 * Turns the hero's touch into an active power-up. Both trigger events lead to take, which reads
 * the kind from this object's tag, sets the matching flag on the hero's PowerUps, starts the
 * timeout and destroys the pick-up.
 */
#include "hero/PowerUPFuntions.h"

#include "hero/PowerUps.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/GameServices.h"
#include "services/GPGSIds.h"
#include "shell/SoundManeger.h"

REFLECT_COMPONENT(PowerUPFuntions) {
    t.field("Player", &PowerUPFuntions::Player);
}

namespace {
constexpr int pickUpCue = 23;
} // namespace

void PowerUPFuntions::onTriggerEnter(Collider& other) { take(other); }

void PowerUPFuntions::onTriggerStay(Collider& other) { take(other); }

void PowerUPFuntions::take(Collider& other) {
    GameObject* o = other.gameObject();
    if (taken_ || !o->compareTag("Hero")) return;
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(pickUpCue);
    Player = o;
    PowerUps* powers = o->getComponentInChildren<PowerUps>(true);
    if (!powers) return;
    // Follows ManageCorutines' numbering, where 2 is the shield, not AddPowerUp's, where 2 is
    // double coins.
    int kind = 0;
    if (gameObject()->compareTag("Magnet")) {
        powers->Magnet = true;
        kind = 1;
    } else if (gameObject()->compareTag("Shield")) {
        powers->Shield = true;
        kind = 2;
    } else if (gameObject()->compareTag("2x")) {
        powers->power2x = true;
        kind = 3;
    } else {
        return;
    }
    GameServices::current().reportAchievement(GPGSIds::achievement_collect_first_powerup, 100.0);
    powers->ManageCorutines(kind);
    // Set only after the power-up has started; the earlier returns leave it false, so a later
    // contact can try again.
    taken_ = true;
    Destroy(gameObject());
}
