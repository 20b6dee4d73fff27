#include "hero/RegenHealth.h"
#include "level/Singles.h"

#include "hero/MovementPlayer.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "shell/SoundManeger.h"

REFLECT_COMPONENT(RegenHealth) {
    t.field("obj", &RegenHealth::obj);
    t.field("HealthGain", &RegenHealth::HealthGain);
}

void RegenHealth::awake() {
    obj = Singles::hero();
}

void RegenHealth::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag("Hero")) return;
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(18);
    // The hero may have come after this pick-up was made (a level copy made before the hero).
    if (!obj) obj = other.gameObject()->getComponentInParent<MovementPlayer>();
    if (MovementPlayer* hero = obj.get()) hero->healthRegen(HealthGain);
    Destroy(gameObject());
}
