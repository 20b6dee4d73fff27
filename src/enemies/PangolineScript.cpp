/*
 * Handles a pangolin's contacts, health and death. Its trigger zone starts the roll, while solid
 * contact with the hero goes to shared Enemy helpers that work on this object. Projectiles can be
 * reported by solid contact, by entering the zone or by staying in it, and all three routes meet
 * in projectileHit, which alone lowers Health and leads to death.
 */
#include "enemies/PangolineScript.h"
#include "level/Singles.h"

#include "enemies/EnemyHealthBar.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(PangolineScript) {
    t.field("Damage", &PangolineScript::Damage);
    t.field("Health", &PangolineScript::Health);
    t.field("TotalHealth", &PangolineScript::TotalHealth);
    t.field("DieTime", &PangolineScript::DieTime);
    t.field("anim", &PangolineScript::anim);
    t.field("DamageDelay", &PangolineScript::DamageDelay);
    t.field("Alive", &PangolineScript::Alive);
    t.field("HurtHash", &PangolineScript::HurtHash);
    t.field("ExperienceContained", &PangolineScript::ExperienceContained);
    t.field("ScoreContained", &PangolineScript::ScoreContained);
    t.field("DieHash", &PangolineScript::DieHash);
    t.field("DoDamage", &PangolineScript::DoDamage);
    t.field("HealthBar", &PangolineScript::HealthBar);
    t.field("Player", &PangolineScript::Player);
    t.handler("UpdateHealth", &PangolineScript::UpdateHealth);
}

void PangolineScript::awake() {
    HurtHash = Animator::stringToHash("Hurt");
    DieHash = Animator::stringToHash("Die");
}

void PangolineScript::start() {
    TotalHealth = Health;
    Player = Singles::heroObject();
    anim = getComponent<Animator>();
    Transform* parent = transform()->parent();
    // The bar hangs beside the body under a common parent. Without a parent it stays null, and the
    // bar calls then do nothing.
    HealthBar = parent ? EnemyHealthBar::find(parent->gameObject()) : nullptr;
    EnemyHealthBar::dress(HealthBar.get());
}

void PangolineScript::update() { EnemyHealthBar::follow(HealthBar.get(), gameObject()); }

void PangolineScript::onCollisionEnter(Collision& collision) {
    // The lambda lets the shared helper reach the private projectileHit.
    Enemy::contactEnters(*this, collision.gameObject, [this](GameObject* bullet) { projectileHit(bullet); });
}

void PangolineScript::onCollisionStay(Collision& collision) { Enemy::contactStays(*this, collision.gameObject); }

void PangolineScript::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    if (o->compareTag(Enemy::heroTag)) Enemy::setTrigger(anim.get(), "Roll");
    // The roll zone reaches far ahead: a projectile counts once it meets the body itself.
    else if (o->compareTag(Enemy::bulletTag) && Enemy::touchesSolid(o, gameObject())) projectileHit(o);
}

// Catches the projectile that was still outside the body when it entered the zone; onTriggerEnter
// alone would let it pass unnoticed.
void PangolineScript::onTriggerStay(Collider& other) {
    GameObject* o = other.gameObject();
    if (o->compareTag(Enemy::bulletTag) && Enemy::touchesSolid(o, gameObject())) projectileHit(o);
}

void PangolineScript::projectileHit(GameObject* bullet) {
    // The same projectile can arrive through several callbacks; one the latch turns down costs no
    // health.
    if (!latch_.first(bullet)) return;
    Health -= Enemy::projectileDamage(bullet);
    Destroy(bullet);
    if (HealthBar && Health > 0) UpdateHealth();
    // With 30 health and 12 damage per hit, two hits leave 18 and 6; the third leaves -6, and
    // Alive keeps any further hit from paying the reward again.
    if (Health <= 0 && Alive) die();
    Enemy::setBool(anim.get(), "Move", Alive);
}

void PangolineScript::die() {
    // The body stays in the scene for DieTime, so it is switched off and its Damage zeroed at
    // once.
    Enemy::switchOffBody(getComponent<Rigidbody>(), true);
    Damage = 0;
    Enemy::playState(anim.get(), "Die");
    Enemy::reward(ExperienceContained, ScoreContained);
    Alive = false;
    // Takes the root rather than the body, because the bar is not a child of the body and would
    // otherwise be left behind.
    Destroy(Enemy::rootOf(gameObject()), DieTime);
    Enemy::stopPatrol(gameObject());
}

void PangolineScript::UpdateHealth() {
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    EnemyHealthBar::refresh(bar, Health, TotalHealth);
    startRoutine(HideHeathBar());
}

Routine PangolineScript::HideHeathBar() { return EnemyHealthBar::hideLater(HealthBar, Health); }

Routine PangolineScript::LateDamage() {
    // Real time, so the wait goes on at its usual pace even when game time is slowed or stopped.
    co_await WaitForSecondsRealtime(DamageDelay);
    DoDamage = true;
}
