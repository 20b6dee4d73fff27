/*
 * Holds the probe a fixed distance below a marker each frame. When its trigger enters a platform,
 * it clears the airborne flag and the jump pose of the MovementPlayer on its parent object.
 */
#include "hero/PlayerJump.h"

#include "hero/MovementPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(PlayerJump) {
    t.field("player", &PlayerJump::player);
    t.field("distance", &PlayerJump::distance);
}

void PlayerJump::update() {
    if (GameObject* marker = player.get()) {
        glm::vec3 p = marker->transform().position();
        // Only the height is offset: a marker at y 3 with distance 0.5 puts the probe at y 2.5.
        transform()->setPosition({p.x, p.y - distance, p.z});
    }
}

void PlayerJump::onTriggerEnter(Collider& other) {
    Log::trace("platform");
    if (!other.gameObject()->compareTag("platform")) return;
    Log::trace(other.gameObject()->tag);
    Transform* parent = transform()->parent();
    MovementPlayer* hero = parent ? parent->gameObject()->getComponent<MovementPlayer>() : nullptr;
    // A hero already on the ground is left alone, so entering a second platform changes nothing.
    if (hero && hero->jump) {
        Log::trace("jump");
        hero->jump = false;
        if (Animator* a = hero->anim.get(); a && a->hasParameter("Jump")) a->setBool("Jump", false);
    }
}

void PlayerJump::onCollisionEnter(Collision&) { Log::trace("platform"); }
