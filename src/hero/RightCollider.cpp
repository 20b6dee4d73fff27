/*
 * Turns a trigger volume into a flag on the hero: contact raises collidedRight on the
 * MovementPlayer found at or above a collider tagged "Hero", and leaving clears it. Objects tagged
 * "Bullet" are destroyed on entry.
 */
#include "hero/RightCollider.h"

#include "hero/MovementPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(RightCollider) {}

namespace {

MovementPlayer* heroOf(GameObject* o) {
    if (!o || !o->compareTag("Hero")) return nullptr;
    return o->getComponentInParent<MovementPlayer>();
}

} // namespace

void RightCollider::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    if (o->compareTag("Bullet")) {
        Log::trace("bulletcollide");
        Destroy(o);
        return;
    }
    if (gameObject()->name == "StartBlock") return;
    if (MovementPlayer* hero = heroOf(o)) hero->collidedRight = true;
}

// Raising the flag on each stay call restores it when the hero leaves one of two overlapping
// zones, whose exit has just cleared it.
void RightCollider::onTriggerStay(Collider& other) {
    if (gameObject()->name == "StartBlock") return;
    if (MovementPlayer* hero = heroOf(other.gameObject())) hero->collidedRight = true;
}

void RightCollider::onTriggerExit(Collider& other) {
    if (MovementPlayer* hero = heroOf(other.gameObject())) hero->collidedRight = false;
}
