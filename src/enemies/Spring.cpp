/*
 * Reacts to the hero entering or leaving the zone, choosing by the spring's tag or name: it sets
 * state on the hero's MovementPlayer, plays an animation on itself, or both. Other colliders are
 * ignored through heroOf.
 */
#include "enemies/Spring.h"

#include "hero/MovementPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(Spring) {
    t.field("anim", &Spring::anim);
    t.field("BonusLevel", &Spring::BonusLevel);
}

namespace {
MovementPlayer* heroOf(const Collider& c) {
    GameObject* g = c.gameObject();
    return g && g->compareTag("Hero") ? g->getComponentInParent<MovementPlayer>() : nullptr;
}
} // namespace

void Spring::start() {
    anim = getComponent<Animator>();
}

void Spring::play(const char* state) const {
    if (Animator* a = anim.get(); a && a->controller) a->play(state);
}

void Spring::onTriggerEnter(Collider& other) {
    MovementPlayer* hero = heroOf(other);
    if (!hero) return;
    if (gameObject()->compareTag("SpringLight")) {
        hero->SpringLight = true;
        play("SpringAnim");
    }
    if (gameObject()->name == "MushroomLight") {
        play("SpringUp");
    } else if (gameObject()->compareTag("Spring") && !used_) {
        // Set at once because the object stays for heavyLifetime, and a second entry in that time
        // must not hand over the room or request removal again.
        used_ = true;
        hero->BonusLevel = BonusLevel;
        play("SpringUp");
        Destroy(gameObject(), heavyLifetime);
    }
}

void Spring::onTriggerExit(Collider& other) {
    if (!gameObject()->compareTag("SpringLight")) return;
    if (MovementPlayer* hero = heroOf(other)) hero->SpringLight = false;
}
