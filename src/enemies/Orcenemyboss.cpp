/*
 * Steers a boss by a few shared flags: update walks the root towards the hero while no attack
 * holds it, and the trigger callbacks deal with projectiles and swings. Attack links the two,
 * since a swing clears it and attackDelay restores it, so the orc neither walks nor swings in
 * between. Health, facing and death come from BossEnemyBase.
 */
#include "enemies/Orcenemyboss.h"

#include "enemies/BossCageTrigger.h"
#include "hero/Initialization.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

#include <cmath>

REFLECT_COMPONENT_BASE(Orcenemyboss, BossEnemyBase) {
    t.field("Anim", &Orcenemyboss::Anim);
    t.field("EasyOne", &Orcenemyboss::EasyOne);
}

void Orcenemyboss::start() {
    Anim = getComponent<Animator>();
    BossEnemyBase::start();
}

// Called on each frame the easy orc follows the hero, so anything added here must bear repetition.
// The bar is handled first and works even when no cage is found.
void Orcenemyboss::closeArena() {
    if (GameObject* panel = barPanel()) panel->setActive(true);
    updateHealth();
    Initialization* init = Initialization::instance.get();
    GameObject* cage = init ? init->BossCageTrigger.get() : nullptr;
    BossCageTrigger* arena = cage ? cage->getComponent<BossCageTrigger>() : nullptr;
    if (!arena) return;
    for (GameObject* gate : {arena->CageOne.get(), arena->CageTwo.get()}) {
        if (!gate || gate->transform().childCount() == 0) continue;
        if (auto* a = gate->transform().getChild(0)->gameObject()->getComponent<Animator>()) {
            // The animator has to be enabled before it can play the gate's state.
            a->setEnabled(true);
            a->play("CageGate");
        }
    }
}

void Orcenemyboss::update() {
    if (!Alive) return;
    GameObject* h = hero();
    if (FollowPlayer && !AttackNow && h) {
        if (EasyOne) closeArena();
        Flip(h);
        if (Attack && sideOpen()) {
            Walk = true;
            setWalkPose(true);
            // The orc carries its zone and reward along: the whole root walks.
            Transform* root = transform()->parent() ? transform()->parent() : transform();
            const glm::vec3 from = root->position();
            const float step = MoveSpeed * Time::deltaTime();
            const float dx = h->transform().position().x - from.x;
            // Clamped so the orc stops on the hero's x instead of overshooting and jittering: with
            // a step of 0.05, a hero 0.03 away is reached exactly and one 2 units to the left
            // gives a move of -0.05.
            root->setPosition({from.x + (std::abs(dx) <= step ? dx : (dx > 0 ? step : -step)), from.y, from.z});
            return;
        }
    }
    if (AttackNow) Walk = false;
    setWalkPose(false);
}

Routine Orcenemyboss::attackDelay() {
    co_await WaitForSeconds(AttackDelay);
    Attack = true;
}

void Orcenemyboss::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag("Bullet") && reachesBody(other)) TakeDamage(other.gameObject());
}

void Orcenemyboss::onTriggerStay(Collider& other) {
    GameObject* o = other.gameObject();
    markEdge(o, true);
    // Tested again during the stay, because a projectile can enter the trigger before it reaches
    // the body.
    if (o->compareTag("Bullet") && reachesBody(other)) TakeDamage(o);
    if (!o->compareTag("Hero") || !Alive) return;
    Flip(o);
    if (!Attack) return;
    Animator* a = Anim ? Anim.get() : animator();
    // Each swing picks the next: starting from 0 the order is "Shoot_2", "Shoot_1", "Shoot_2". Any
    // other value plays nothing yet still uses up the attack.
    if (AttackType == 1) {
        if (a) a->play("Shoot_1");
        AttackType = 0;
    } else if (AttackType == 0) {
        if (a) a->play("Shoot_2");
        AttackType = 1;
    }
    Attack = false;
    startRoutine(attackDelay());
}

void Orcenemyboss::onTriggerExit(Collider& other) {
    GameObject* o = other.gameObject();
    markEdge(o, false);
    if (o->compareTag("Hero")) AttackNow = false;
}
