/*
 * Drives a boss that walks at the hero and picks its attack by FollowPlayer: melee while set, a
 * delayed projectile otherwise. The walking is done in update; the stay callback starts an attack
 * when Attack is set, clears it, and lets attackDelay set it again after AttackDelay seconds.
 * DelayBullet marks the shot that shotDelay still has to fire. Damage and edge marking go through
 * the base class.
 */
#include "enemies/ShootingBossEnemy.h"

#include "enemies/EnemyBullet.h"
#include "enemies/EnemyLinks.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

#include <cmath>

REFLECT_COMPONENT_BASE(ShootingBossEnemy, BossEnemyBase) {
    t.field("DelayBullet", &ShootingBossEnemy::DelayBullet);
    t.field("ShootDelay", &ShootingBossEnemy::ShootDelay);
    t.field("Bullet", &ShootingBossEnemy::Bullet);
    t.field("Target", &ShootingBossEnemy::Target);
    t.handler("Lo", &ShootingBossEnemy::Lo);
}

void ShootingBossEnemy::update() {
    if (!Alive) return;
    GameObject* h = hero();
    if (!h) return;
    Flip(h);
    if (FollowPlayer) {
        // A ready attack holds the boss in place, and so does a side that isn't open.
        if (Attack || !sideOpen()) return;
        Walk = true;
        if (Animator* a = animator()) a->setBool("Walk", true);
        Transform* t = transform();
        const glm::vec3 from = t->position();
        const float step = MoveSpeed * Time::deltaTime();
        const float dx = h->transform().position().x - from.x;
        // The last step is cut to the distance left, or the boss would overshoot and swing about
        // the hero: at a step of 0.06, dx 0.04 moves 0.04 and dx -5 moves -0.06.
        t->setPosition({from.x + (std::abs(dx) <= step ? dx : (dx > 0 ? step : -step)), from.y, from.z});
        if (GameObject* zone = rootChild(0)) zone->transform().setPosition(t->position());
    } else if (Attack || AttackType == 0) {
        if (Animator* a = animator()) a->setBool("Walk", false);
    }
}

Routine ShootingBossEnemy::attackDelay() {
    co_await WaitForSeconds(AttackDelay);
    Attack = true;
}

Routine ShootingBossEnemy::shotDelay() {
    co_await WaitForSeconds(ShootDelay);
    // A hero who stepped into the zone meanwhile gets the melee attack instead.
    if (!DelayBullet || FollowPlayer) co_return;
    GameObject* templ = Bullet.get();
    if (!templ) {
        Log::error("ShootingBossEnemy on '" + gameObject()->name + "': Bullet is not set; no shot");
        co_return;
    }
    GameObject* muzzle = Target.get();
    // Read after the wait, so the shot leaves from where the muzzle is now.
    const glm::vec3 at = muzzle ? muzzle->transform().position() : transform()->position();
    GameObject* shot = Instantiate(templ, at, glm::quat(1, 0, 0, 0));
    if (auto* bullet = shot->getComponent<EnemyBullet>()) bullet->bossBullet(Flipped);
    DelayBullet = false;
}

void ShootingBossEnemy::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    // Edge markers stop it for good, whichever of its shapes touched them.
    markEdge(o, true);
    if (o->compareTag("Bullet") && reachesBody(other)) TakeDamage(o);
    if (!o->compareTag("Hero") || !Alive) return;
    // Overrides a delay still running, so the first stay callback after entry can attack at once.
    Attack = true;
    Flip(o);
}

void ShootingBossEnemy::onTriggerStay(Collider& other) {
    GameObject* o = other.gameObject();
    // Asked again here because a projectile may enter one shape first and reach the body later.
    if (o->compareTag("Bullet") && reachesBody(other)) TakeDamage(o);
    if (!o->compareTag("Hero") || !Alive) return;
    Flip(o);
    if (!Attack) return;
    Animator* a = animator();
    if (FollowPlayer) {
        if (a) a->setTrigger("AttackM");
        AttackType += 1;
    } else {
        if (a) a->setTrigger("AttackR");
        DelayBullet = true;
        startRoutine(shotDelay());
        AttackType = 0;
    }
    // Cleared until attackDelay sets it again, which spaces the attacks instead of starting one
    // per callback.
    Attack = false;
    startRoutine(attackDelay());
}

void ShootingBossEnemy::onCollisionEnter(Collision& collision) {
    markEdge(collision.gameObject, true);
    BossEnemyBase::onCollisionEnter(collision);
}

void ShootingBossEnemy::Lo() {
    if (GameObject* h = enemylinks::hero()) Player = &h->transform();
    startRoutine(lookUpAgain());
}

Routine ShootingBossEnemy::lookUpAgain() {
    co_await nextFrame();
    // Replaces the first result if the hero object changed in between; finding none keeps the old
    // Player.
    if (GameObject* h = enemylinks::hero()) Player = &h->transform();
}
