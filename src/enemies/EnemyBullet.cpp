/*
 * Moves an enemy projectile and settles what it hits. The launcher chooses the flight: flip()
 * gives the rigidbody a sideways push, while bossBullet() switches on the homing that update()
 * then steers each frame. Tags add spin, and for the cannon ball a flight to Target. A shot ends
 * on the hero, on a platform or static object, or when the lifetime set in start() runs out.
 */
#include "enemies/EnemyBullet.h"

#include "enemies/EnemyLinks.h"
#include "hero/MovementPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

#include <glm/geometric.hpp>

REFLECT_COMPONENT(EnemyBullet) {
    t.field("Speed", &EnemyBullet::Speed);
    t.field("Damage", &EnemyBullet::Damage);
    t.field("DestroyTime", &EnemyBullet::DestroyTime);
    t.field("TurnSpeed", &EnemyBullet::TurnSpeed);
    t.field("Target", &EnemyBullet::Target);
    t.field("TargetPos", &EnemyBullet::TargetPos);
    t.field("BossBullet", &EnemyBullet::BossBullet);
    t.field("IsFlipped", &EnemyBullet::IsFlipped);
    t.field("DinoBullet", &EnemyBullet::DinoBullet);
    t.field("pos", &EnemyBullet::pos);
}

namespace {
// Steps from `from` towards `to` by at most `maxStep`, landing on it when closer.
glm::vec3 moveTowards(glm::vec3 from, glm::vec3 to, float maxStep) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    // The short-distance case returns first, so the division below does not see a zero length.
    // From (0, 0) to (3, 4) with a step of 2.5 the result is (1.5, 2).
    if (len <= maxStep || len == 0.0f) return to;
    return from + d / len * maxStep;
}
// Far enough past the hero that a missed boss shot leaves the screen before its lifetime ends.
constexpr float flyPast = 100; // units
} // namespace

void EnemyBullet::start() { Destroy(gameObject(), DestroyTime); }

void EnemyBullet::update() {
    Transform* t = transform();
    const float dt = Time::deltaTime();
    const bool cannon = gameObject()->compareTag("CannonBullet");
    // Both tags spin, but only the cannon ball is moved here; without a target it stays where it
    // is.
    if (cannon || gameObject()->compareTag("PlantBullet")) {
        t->setLocalAngleZ(t->localAngleZ() + TurnSpeed * dt);
        if (cannon)
            if (GameObject* target = Target.get())
                t->setPosition(moveTowards(t->position(), target->transform().position(), Speed * dt));
    }
    if (!BossBullet) return;
    GameObject* hero = enemylinks::hero();
    if (!hero) return;
    const glm::vec3 h = hero->transform().position();
    const glm::vec3 at = t->position();
    // "Reached" depends on the flight direction, so the aim point flips to the far side only once
    // the shot is level with the hero or past it.
    const bool reached = IsFlipped ? at.x >= h.x : at.x <= h.x;
    // Flying towards +x with the hero at x 10, a shot at 7 aims at 10 and a shot at 12 aims at
    // 110, so it flies on instead of stopping at the hero.
    pos.x = reached ? h.x + (IsFlipped ? flyPast : -flyPast) : h.x;
    // The height stays as it was at firing, so the hero can jump over or duck under the shot.
    pos.y = TargetPos.y;
    pos.z = h.z;
    t->setPosition(moveTowards(at, pos, Speed * dt));
}

// Objects with other tags are passed through. The projectile itself is the damage source, with no
// experience or score attached.
void EnemyBullet::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    if (o->compareTag("Hero")) {
        Log::trace("collided");
        if (MovementPlayer* hero = enemylinks::heroOf(o)) hero->takeDamage(Damage, gameObject(), 0, 0);
        Destroy(gameObject());
    } else if (o->compareTag("platform") || o->compareTag("Static")) {
        Destroy(gameObject());
    }
}

// Adds to the present velocity instead of replacing it, so a second call would add Speed again.
void EnemyBullet::flip(bool side) {
    Log::trace("plantBullet");
    Rigidbody* body = getComponent<Rigidbody>();
    if (!body) return;
    body->setVelocity(body->velocity() + glm::vec2{side ? Speed : -Speed, 0.0f});
}

// TargetPos is taken once here; without a hero it keeps its earlier value.
void EnemyBullet::bossBullet(bool fliped) {
    BossBullet = true;
    IsFlipped = fliped;
    if (GameObject* hero = enemylinks::hero()) TargetPos = enemylinks::heroAimPoint(hero);
}
