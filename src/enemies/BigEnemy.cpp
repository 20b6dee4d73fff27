/*
 * Handles contact, damage and death of a walker, passing shared work to the Enemy and
 * EnemyHealthBar helpers. A bullet may arrive as a collision or as a trigger entry; both end in
 * projectileHit, which drops a hit that latch_ does not report as first. From there health falls,
 * the bar is refreshed and, at zero or below, die gives the reward and schedules the removal.
 */
#include "enemies/BigEnemy.h"
#include "level/Singles.h"

#include "enemies/EnemyHealthBar.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(BigEnemy) {
    t.field("Damage", &BigEnemy::Damage);
    t.field("Health", &BigEnemy::Health);
    t.field("TotalHealth", &BigEnemy::TotalHealth);
    t.field("ScoreContained", &BigEnemy::ScoreContained);
    t.field("DieTime", &BigEnemy::DieTime);
    t.field("anim", &BigEnemy::anim);
    t.field("DamageDelay", &BigEnemy::DamageDelay);
    t.field("Alive", &BigEnemy::Alive);
    t.field("HurtHash", &BigEnemy::HurtHash);
    t.field("ExperienceContained", &BigEnemy::ExperienceContained);
    t.field("DieHash", &BigEnemy::DieHash);
    t.field("DoDamage", &BigEnemy::DoDamage);
    t.field("Player", &BigEnemy::Player);
    t.field("HealthBar", &BigEnemy::HealthBar);
    t.handler("UpdateHealth", &BigEnemy::UpdateHealth);
}

void BigEnemy::awake() {
    HurtHash = Animator::stringToHash("Hurt");
    DieHash = Animator::stringToHash("Die");
}

void BigEnemy::start() {
    // Full health is whatever Health holds at this point, so a TotalHealth set beforehand is
    // overwritten.
    TotalHealth = Health;
    Player = Singles::heroObject();
    anim = getComponent<Animator>();
    EnemyHealthBar::dress(HealthBar.get());
}

void BigEnemy::update() { EnemyHealthBar::follow(HealthBar.get(), gameObject()); }

void BigEnemy::onCollisionEnter(Collision& collision) {
    Enemy::contactEnters(*this, collision.gameObject, [this](GameObject* bullet) { projectileHit(bullet); });
}

void BigEnemy::onCollisionStay(Collision& collision) { Enemy::contactStays(*this, collision.gameObject); }

void BigEnemy::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag(Enemy::bulletTag)) projectileHit(other.gameObject());
}

void BigEnemy::projectileHit(GameObject* bullet) {
    if (!latch_.first(bullet)) return;
    Health -= Enemy::projectileDamage(bullet);
    Destroy(bullet);
    if (HealthBar) UpdateHealth();
    Enemy::setTrigger(anim.get(), HurtHash);
    // Alive keeps a further bullet during the DieTime wait from giving the reward again.
    if (Health <= 0 && Alive) die(bullet);
    // Read after die, so a fatal hit sends false here.
    Enemy::setBool(anim.get(), "Move", Alive);
}

void BigEnemy::die(GameObject* /*col*/) {
    Rigidbody* body = getComponent<Rigidbody>();
    Enemy::switchOffBody(body, false);
    Damage = 0;
    Enemy::reward(ExperienceContained, ScoreContained);
    // The object's exact name decides: Boar is put into the state directly, others go through the
    // trigger.
    if (gameObject()->name == "Boar") Enemy::playState(anim.get(), "Die");
    else Enemy::setTrigger(anim.get(), DieHash);
    Alive = false;
    if (body) body->isKinematic = false;
    Destroy(Enemy::rootOf(gameObject()), DieTime);
    Enemy::stopPatrol(gameObject());
}

void BigEnemy::UpdateHealth() {
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    EnemyHealthBar::refresh(bar, Health, TotalHealth);
    startRoutine(HideHeathBar());
}

Routine BigEnemy::HideHeathBar() { return EnemyHealthBar::hideLater(HealthBar, Health); }

Routine BigEnemy::LateDamage() {
    // Real time, so a changed time scale does not stretch this wait, unlike DieTime.
    co_await WaitForSecondsRealtime(DamageDelay);
    DoDamage = true;
}
