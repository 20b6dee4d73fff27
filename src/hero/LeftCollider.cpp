/*
 * Stops the hero at an obstacle by setting collidedLeft when it enters the zone, and clears the
 * flag when it leaves or the zone is destroyed. Projectiles that touch the zone are removed.
 */
#include "hero/LeftCollider.h"
#include "level/Singles.h"

#include "hero/MovementPlayer.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(LeftCollider) {
    t.field("triggered", &LeftCollider::triggered);
    t.field("player", &LeftCollider::player);
    t.field("PlayerEntered", &LeftCollider::PlayerEntered);
    t.field("Stay", &LeftCollider::Stay);
}

namespace {

MovementPlayer* heroOf(GameObject* o) {
    if (!o || !o->compareTag("Hero")) return nullptr;
    // The tagged collider may sit on a child of the hero, so the component is searched upwards.
    // Null stands for anything that is not the hero, which leaves callers a single test.
    return o->getComponentInParent<MovementPlayer>();
}

} // namespace

void LeftCollider::update() {
    if (PlayerEntered && !Stay)
        if (GameObject* p = player.get())
            if (auto* hero = p->getComponentInParent<MovementPlayer>()) hero->collidedLeft = false;
}

void LeftCollider::onDestroy() {
    // A block destroyed with its level copy releases the hero.
    if (MovementPlayer* hero = Singles::hero()) hero->collidedLeft = false;
}

void LeftCollider::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    if (o->compareTag("Bullet")) {
        Destroy(o);
        return;
    }
    // Checked after the projectile branch, so an "EndBlock" still removes projectiles.
    if (gameObject()->name == "EndBlock") return;
    if (MovementPlayer* hero = heroOf(o)) {
        triggered = true;
        player = o;
        hero->collidedLeft = true;
    }
}

void LeftCollider::onTriggerStay(Collider& other) {
    Stay = other.gameObject()->compareTag("Hero") && gameObject()->name != "Collider";
}

void LeftCollider::onTriggerExit(Collider& other) {
    if (MovementPlayer* hero = heroOf(other.gameObject())) hero->collidedLeft = false;
}
