/*
 * Moves a melee boss along x towards the hero and lets it strike with two attack types in turn.
 * The trigger handlers set what update reads: the hero's entry sets AttackNow, which stops the
 * walk, and the exit clears it. Strike clears Attack and attackDelay sets it again after
 * AttackDelay scaled seconds; until then the boss neither walks nor strikes from onTriggerStay.
 */
#include "enemies/BossEnemy.h"

#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

#include <cmath>

REFLECT_COMPONENT_BASE(BossEnemy, BossEnemyBase) { t.field("RedBoss", &BossEnemy::RedBoss); }

void BossEnemy::update() {
    if (!Alive) return;
    GameObject* h = hero();
    if (FollowPlayer && !AttackNow && h) {
        Flip(h);
        if (Attack && sideOpen()) {
            Walk = true;
            setWalkPose(true);
            Transform* t = transform();
            const glm::vec3 from = t->position();
            const float step = MoveSpeed * Time::deltaTime();
            const float dx = h->transform().position().x - from.x;
            // The step is cut to the distance left, so the boss does not overshoot. With a step of
            // 0.06, dx = -2 moves it by -0.06 and dx = -0.04 by exactly -0.04.
            t->setPosition({from.x + (std::abs(dx) <= step ? dx : (dx > 0 ? step : -step)), from.y, from.z});
            if (GameObject* zone = rootChild(0)) zone->transform().setPosition(t->position());
            // Going on from here would switch the walk pose off again.
            return;
        }
    }
    if (AttackNow) Walk = false;
    setWalkPose(false);
}

void BossEnemy::strike() {
    Animator* a = animator();
    if (AttackType == 0) {
        if (a) RedBoss ? a->play("Attack-1") : a->setTrigger("Attack1");
        AttackType = 1;
    } else if (AttackType == 1) {
        if (a) RedBoss ? a->play("Attack-1") : a->setTrigger("Attack2");
        AttackType = 0;
    }
    Attack = false;
    startRoutine(attackDelay());
}

Routine BossEnemy::attackDelay() {
    co_await WaitForSeconds(AttackDelay);
    Attack = true;
}

void BossEnemy::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    markEdge(o, true);
    if (o->compareTag("Bullet") && reachesBody(other)) TakeDamage(o);
    if (!o->compareTag("Hero") || !Alive) return;
    Flip(o);
    strike();
    AttackNow = true;
}

void BossEnemy::onTriggerStay(Collider& other) {
    GameObject* o = other.gameObject();
    markEdge(o, true);
    if (o->compareTag("Bullet") && reachesBody(other)) TakeDamage(o);
    if (!o->compareTag("Hero") || !Alive) return;
    Flip(o);
    if (Attack) strike();
}

void BossEnemy::onTriggerExit(Collider& other) {
    GameObject* o = other.gameObject();
    markEdge(o, false);
    if (o->compareTag("Hero")) AttackNow = false;
}
