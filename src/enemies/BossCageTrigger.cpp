/*
 * Drives a boss arena through its entrance zone. An entry by the object named Player starts the
 * fight and then turns the zone's collider off, so that walking through it again does nothing.
 * CageUp undoes this for another attempt: it turns the collider on and returns the boss to the
 * place that start recorded. The arena hands its object to Initialization one frame after start.
 */
#include "enemies/BossCageTrigger.h"

#include "enemies/BossEnemy.h"
#include "enemies/Orcenemyboss.h"
#include "enemies/ShootingBossEnemy.h"
#include "hero/Initialization.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(BossCageTrigger) {
    t.field("CageOne", &BossCageTrigger::CageOne);
    t.field("CageTwo", &BossCageTrigger::CageTwo);
    t.field("Boss", &BossCageTrigger::Boss);
    t.field("BossPosition", &BossCageTrigger::BossPosition);
    t.field("BossHealth", &BossCageTrigger::BossHealth);
    t.field("CannonFireTime", &BossCageTrigger::CannonFireTime);
    t.field("Cannon1", &BossCageTrigger::Cannon1);
    t.field("Cannon2", &BossCageTrigger::Cannon2);
    t.handler("CageUp", &BossCageTrigger::CageUp);
}

namespace {
Animator* gateAnimator(const Ref<GameObject>& gate) {
    GameObject* g = gate.get();
    if (!g || g->transform().childCount() == 0) return nullptr;
    return g->transform().getChild(0)->gameObject()->getComponent<Animator>();
}
} // namespace

// The exact object name picks the component type, and a name other than these two means BossEnemy.
// The result is null when the body lacks that component.
BossEnemyBase* BossCageTrigger::boss() const {
    GameObject* b = Boss.get();
    if (!b) return nullptr;
    if (b->name == "BossShooting") return b->getComponent<ShootingBossEnemy>();
    if (b->name == "OrcEnemy") return b->getComponent<Orcenemyboss>();
    return b->getComponent<BossEnemy>();
}

void BossCageTrigger::start() {
    if (GameObject* b = Boss.get())
        if (Transform* root = b->transform().parent()) BossPosition = root->localPosition;
    startRoutine(registerArena());
}

Routine BossCageTrigger::registerArena() {
    co_await nextFrame();
    if (Initialization* init = Initialization::instance.get()) init->BossCageTrigger = gameObject();
}

void BossCageTrigger::onTriggerEnter(Collider& other) {
    if (other.gameObject()->name != "Player") return;
    // Cannon1 decides whether a cycle starts at all; Cannon2 alone would not start one.
    if (Cannon1) startRoutine(fireCannons());
    for (Animator* gate : {gateAnimator(CageOne), gateAnimator(CageTwo)})
        if (gate) {
            gate->setEnabled(true);
            gate->play("CageGate");
        }
    if (BossEnemyBase* b = boss()) {
        if (GameObject* panel = b->barPanel()) panel->setActive(true);
        b->updateHealth();
    }
    if (auto* zone = getComponent<BoxCollider>()) zone->setEnabled(false);
}

void BossCageTrigger::CageUp() {
    for (Animator* gate : {gateAnimator(CageOne), gateAnimator(CageTwo)})
        if (gate) gate->play("CageGateOff");
    if (auto* zone = getComponent<BoxCollider>()) zone->setEnabled(true);
    GameObject* body = Boss.get();
    if (!body) return;
    if (Transform* root = body->transform().parent()) {
        root->localPosition = BossPosition;
        // BossEnemy walks by moving its own transform and root child 0, not the root, so putting
        // back the root alone would leave them where the fight ended.
        for (int i = 0; i < 3 && i < root->childCount(); ++i) root->getChild(i)->localPosition = glm::vec3(0);
    }
    BossEnemyBase* b = boss();
    if (!b) return;
    if (auto* shooter = dynamic_cast<ShootingBossEnemy*>(b)) shooter->Lo();
    // Restored before updateHealth, so that the bar is drawn from the full value.
    b->Health = b->TotalHealth;
    if (auto* orc = dynamic_cast<Orcenemyboss*>(b)) {
        orc->FollowPlayer = false;
        orc->updateHealth();
        // The orc's panel is hidden at the end of the frame, after updateHealth has run.
        startRoutine(hideOrcBar());
        return;
    }
    b->updateHealth();
}

Routine BossCageTrigger::hideOrcBar() {
    co_await endOfFrame();
    if (BossEnemyBase* b = boss())
        if (GameObject* panel = b->barPanel()) panel->setActive(false);
}

Routine BossCageTrigger::fireCannons() {
    // A reset leaves a running cycle alone, so a second entry adds another one. The cannons fire
    // for as long as the boss lives, whichever kind it is.
    for (;;) {
        // Tested once a cycle, so shots still due in a cycle are fired after the boss dies. With
        // CannonFireTime 2, Cannon1 fires at 2 s, Cannon2 at 3 s and Cannon1 again at 5 s.
        BossEnemyBase* b = boss();
        if (!b || !b->Alive) co_return;
        co_await WaitForSeconds(CannonFireTime);
        if (Animator* c = Cannon1.get()) c->play("Fire");
        co_await WaitForSeconds(CannonFireTime * 0.5);
        if (Animator* c = Cannon2.get()) c->play("Fire");
    }
}
