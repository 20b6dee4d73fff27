/*
 * Runs an enemy that hurts on contact and is worn down by the hero's projectiles. Setup stores the
 * starting health and finds the hero, the animator and the bar beside the spider. A bullet can
 * arrive through a collision or a trigger, and both paths meet in projectileHit, which lowers
 * Health and then either refreshes the bar or starts the death. The contact helpers work on this
 * component's own fields.
 */
#include "enemies/SpiderScript.h"
#include "level/Singles.h"

#include "enemies/EnemyHealthBar.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(SpiderScript) {
    t.field("Damage", &SpiderScript::Damage);
    t.field("Health", &SpiderScript::Health);
    t.field("TotalHealth", &SpiderScript::TotalHealth);
    t.field("DieTime", &SpiderScript::DieTime);
    t.field("anim", &SpiderScript::anim);
    t.field("ScoreContained", &SpiderScript::ScoreContained);
    t.field("DamageDelay", &SpiderScript::DamageDelay);
    t.field("Alive", &SpiderScript::Alive);
    t.field("HurtHash", &SpiderScript::HurtHash);
    t.field("ExperienceContained", &SpiderScript::ExperienceContained);
    t.field("DieHash", &SpiderScript::DieHash);
    t.field("DoDamage", &SpiderScript::DoDamage);
    t.field("Player", &SpiderScript::Player);
    t.field("HealthBar", &SpiderScript::HealthBar);
    t.handler("UpdateHealth", &SpiderScript::UpdateHealth);
}

namespace {
constexpr glm::vec3 barHeight{0.0f, 5.8f, 0.0f}; // canvas units above the bar's origin
} // namespace

void SpiderScript::awake() {
    HurtHash = Animator::stringToHash("Hurt");
    DieHash = Animator::stringToHash("Die");
}

void SpiderScript::start() {
    // Taken once, before hits lower Health, because UpdateHealth passes it to the bar as the full
    // amount.
    TotalHealth = Health;
    Player = Singles::heroObject();
    anim = getComponent<Animator>();
    Transform* parent = transform()->parent();
    HealthBar = parent ? EnemyHealthBar::find(parent->gameObject()) : nullptr;
    EnemyHealthBar::setHeight(HealthBar.get(), barHeight);
    EnemyHealthBar::dress(HealthBar.get());
}

void SpiderScript::update() { EnemyHealthBar::follow(HealthBar.get(), gameObject()); }

void SpiderScript::onCollisionEnter(Collision& collision) {
    Enemy::contactEnters(*this, collision.gameObject, [this](GameObject* bullet) { projectileHit(bullet); });
}

void SpiderScript::onCollisionStay(Collision& collision) { Enemy::contactStays(*this, collision.gameObject); }

void SpiderScript::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag(Enemy::bulletTag)) projectileHit(other.gameObject());
}

void SpiderScript::projectileHit(GameObject* bullet) {
    // A bullet the latch turns down leaves Health alone and is not destroyed here.
    if (!latch_.first(bullet)) return;
    Health -= Enemy::projectileDamage(bullet);
    Destroy(bullet);
    // With Health 30, a hit of 16 leaves 14 and refreshes the bar; the next leaves -2, skips the
    // bar and kills. Alive keeps later hits from giving the reward again while the body waits for
    // removal.
    if (HealthBar && Health > 0) UpdateHealth();
    if (Health <= 0 && Alive) die();
}

void SpiderScript::die() {
    Enemy::switchOffBody(getComponent<Rigidbody>(), false);
    Damage = 0;
    Enemy::reward(ExperienceContained, ScoreContained);
    Enemy::setTrigger(anim.get(), DieHash);
    Alive = false;
    // The root outlives this call by DieTime, which gives the Die trigger time to show.
    Destroy(Enemy::rootOf(gameObject()), DieTime);
    Enemy::stopPatrol(gameObject());
}

void SpiderScript::UpdateHealth() {
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    EnemyHealthBar::refresh(bar, Health, TotalHealth);
    startRoutine(HideHeathBar());
}

Routine SpiderScript::HideHeathBar() { return EnemyHealthBar::hideLater(HealthBar, Health); }

Routine SpiderScript::LateDamage() {
    co_await WaitForSecondsRealtime(DamageDelay);
    DoDamage = true;
}
