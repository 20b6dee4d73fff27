/*
 * Makes a level object react to the hero and to bullets. A solid contact gives the hero two move
 * commands, while its trigger zone clears his airborne flag and jump pose; a bullet that enters
 * either is destroyed.
 */
#include "hero/PlayerMovementHelper.h"

#include "hero/MovementPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(PlayerMovementHelper) {}

namespace {

// The touching object itself must carry the tag, but the component is searched for up its parents,
// so a tagged child collider also counts as the hero.
MovementPlayer* heroOf(GameObject* o) {
    if (!o || !o->compareTag("Hero")) return nullptr;
    return o->getComponentInParent<MovementPlayer>();
}

bool jumpPose(const MovementPlayer& hero) {
    Animator* a = hero.anim.get();
    return a && a->hasParameter("Jump") && a->getBool("Jump");
}

} // namespace

void PlayerMovementHelper::onCollisionEnter(Collision& collision) {
    if (MovementPlayer* hero = heroOf(collision.gameObject)) {
        hero->move(2);
        hero->move(4);
    } else if (collision.gameObject && collision.gameObject->compareTag("Bullet")) {
        Destroy(collision.gameObject);
    }
}

void PlayerMovementHelper::onTriggerEnter(Collider& other) {
    if (MovementPlayer* hero = heroOf(other.gameObject())) {
        hero->jump = false;
        if (Animator* a = hero->anim.get(); a && a->hasParameter("Jump")) a->setBool("Jump", false);
    } else if (other.gameObject()->compareTag("Bullet")) {
        Destroy(other.gameObject());
    }
}

void PlayerMovementHelper::onTriggerStay(Collider& other) {
    // A jump started inside the zone keeps its flag while the pose is on; without an animator the
    // flag is cleared.
    if (MovementPlayer* hero = heroOf(other.gameObject()); hero && !jumpPose(*hero)) hero->jump = false;
}
