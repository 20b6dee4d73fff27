/*
 * Holds the stateless helpers that enemy kinds call on contact, on a hit and at death. Hero
 * lookups climb from the touched object to the MovementPlayer above it, so a touch on a child part
 * still counts. The animator wrappers accept a null animator or one without a controller, which
 * lets callers pass on whatever they found.
 */
#include "enemies/EnemyCommon.h"

#include "enemies/PatrollingEnemy.h"
#include "enemies/triggeredEnemy.h"
#include "hero/BulletScript.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "platform/anim/Animator.h"

#include <cmath>
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace Enemy {

namespace {
constexpr float bounceSpeed = 4; // units per second straight up
} // namespace

GameObject* heroObject(GameObject* touching) {
    if (!touching) return nullptr;
    if (auto* hero = touching->getComponentInParent<MovementPlayer>()) return hero->gameObject();
    return touching;
}

// Does nothing when no MovementPlayer is found on the object or above it.
void hurtHero(GameObject* hero, int damage, GameObject* source, int experience, int score) {
    if (!hero) return;
    if (auto* h = hero->getComponentInParent<MovementPlayer>()) h->takeDamage(damage, source, experience, score);
}

void reward(int experience, int score) { PlayerManeger::IncreasePlayerLevel(experience, score); }

// The shared table comes first, then the projectile's own; with neither, the damage is 0.
float projectileDamage(GameObject* bullet) {
    const BulletScript* table = BulletScript::instance.get();
    if (!table && bullet) table = bullet->getComponent<BulletScript>();
    return table ? table->damageFor(PlayerManeger::Projectile) : 0.0f;
}

// Works from the hero's own body and animator references where they are set, else from components
// on the passed object. Sideways speed is dropped, so the hero rises straight up.
void bounceHero(GameObject* hero) {
    if (!hero) return;
    auto* h = hero->getComponentInParent<MovementPlayer>();
    Rigidbody* body = h && h->rb ? h->rb.get() : hero->getComponent<Rigidbody>();
    if (body) {
        body->setVelocity({0, 0});
        body->setVelocity({0, bounceSpeed});
    }
    if (h) h->jump = true;
    Animator* anim = h && h->anim ? h->anim.get() : hero->getComponent<Animator>();
    playState(anim, "ideal");
    setBool(anim, "Jump", true);
}

// With collisions off, a non-kinematic body has nothing to rest on; without `dropThrough` its
// kinematic setting is left alone.
void switchOffBody(Rigidbody* body, bool dropThrough) {
    if (!body) return;
    body->detectCollisions = false;
    if (dropThrough) body->isKinematic = false;
}

bool touchesSolid(const GameObject* bullet, const GameObject* body) {
    if (!bullet || !body) return false;
    const auto* circle = bullet->getComponent<CircleCollider>();
    const glm::vec3 at = bullet->transform().position();
    // A circle of radius 0.5 at x scale -0.4 tests 0.2 units; a projectile without a circle uses
    // 0.3.
    const float radius = circle ? circle->radius * std::abs(bullet->transform().lossyScale().x) : 0.3f;
    for (Collider* c : Physics::overlapCircle({at.x, at.y}, radius)) {
        // Comparing the collider's rigidbody owner, not its own object, lets solid colliders on
        // child parts count for the body.
        const Rigidbody* owner = c->attachedRigidbody();
        if (!c->isTrigger && owner && owner->gameObject() == body) return true;
    }
    return false;
}

// The movers are disabled, not removed, and a body may have either, both or neither.
void stopPatrol(GameObject* body) {
    if (!body) return;
    if (auto* patrol = body->getComponent<PatrollingEnemy>()) patrol->setEnabled(false);
    // A chaser's corpse chases no more either.
    if (auto* chase = body->getComponent<triggeredEnemy>()) chase->setEnabled(false);
}

GameObject* rootOf(GameObject* body) {
    if (!body) return nullptr;
    Transform* parent = body->transform().parent();
    return parent ? parent->gameObject() : body;
}

void playState(Animator* anim, const char* state) {
    if (anim && anim->controller) anim->play(state);
}

// The hash form checks only for a controller; the name form below also skips a parameter the
// controller does not have.
void setTrigger(Animator* anim, int hash) {
    if (anim && anim->controller) anim->setTrigger(hash);
}

void setTrigger(Animator* anim, const char* trigger) {
    if (anim && anim->controller && anim->hasParameter(trigger)) anim->setTrigger(trigger);
}

void setBool(Animator* anim, const char* name, bool value) {
    if (anim && anim->controller && anim->hasParameter(name)) anim->setBool(name, value);
}

} // namespace Enemy
