/*
 * Gives the snake contact damage, projectile hits and an attack with a cool-down. Contacts go to
 * the shared Enemy helpers, which get this component itself and a callback to projectileHit;
 * triggers call that method directly. A hit lowers Health, and the first to bring it to zero or
 * below runs die, which clears Alive and schedules removal. The trigger hashes are made in awake,
 * and start finds the animator, body and bar that the later steps use.
 */
#include "enemies/SnakeEnemyScript.h"
#include "level/Singles.h"

#include "enemies/EnemyHealthBar.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(SnakeEnemyScript) {
    t.field("Damage", &SnakeEnemyScript::Damage);
    t.field("Health", &SnakeEnemyScript::Health);
    t.field("TotalHealth", &SnakeEnemyScript::TotalHealth);
    t.field("DieTime", &SnakeEnemyScript::DieTime);
    t.field("anim", &SnakeEnemyScript::anim);
    t.field("DamageDelay", &SnakeEnemyScript::DamageDelay);
    t.field("Alive", &SnakeEnemyScript::Alive);
    t.field("ScoreContained", &SnakeEnemyScript::ScoreContained);
    t.field("HurtHash", &SnakeEnemyScript::HurtHash);
    t.field("ExperienceContained", &SnakeEnemyScript::ExperienceContained);
    t.field("DieHash", &SnakeEnemyScript::DieHash);
    t.field("DoDamage", &SnakeEnemyScript::DoDamage);
    t.field("ShootDelay", &SnakeEnemyScript::ShootDelay);
    t.field("Player", &SnakeEnemyScript::Player);
    t.field("HealthBar", &SnakeEnemyScript::HealthBar);
    t.field("rb", &SnakeEnemyScript::rb);
    t.handler("UpdateHealth", &SnakeEnemyScript::UpdateHealth);
    t.handler("attack", &SnakeEnemyScript::attack);
}

namespace {
constexpr float attackCoolDown = 1.75f;           // scaled s
constexpr glm::vec3 barHeight{0.0f, 5.9f, 0.0f}; // canvas units above the bar's origin
} // namespace

void SnakeEnemyScript::awake() {
    HurtHash = Animator::stringToHash("Hurt");
    DieHash = Animator::stringToHash("Die");
}

void SnakeEnemyScript::start() {
    TotalHealth = Health;
    Player = Singles::heroObject();
    anim = getComponent<Animator>();
    rb = getComponent<Rigidbody>();
    Transform* parent = transform()->parent();
    HealthBar = parent ? EnemyHealthBar::find(parent->gameObject()) : nullptr;
    EnemyHealthBar::setHeight(HealthBar.get(), barHeight);
    EnemyHealthBar::dress(HealthBar.get());
}

void SnakeEnemyScript::onCollisionEnter(Collision& collision) {
    Enemy::contactEnters(*this, collision.gameObject, [this](GameObject* bullet) { projectileHit(bullet); });
}

void SnakeEnemyScript::onCollisionStay(Collision& collision) { Enemy::contactStays(*this, collision.gameObject); }

void SnakeEnemyScript::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag(Enemy::bulletTag)) projectileHit(other.gameObject());
}

void SnakeEnemyScript::projectileHit(GameObject* bullet) {
    // One bullet may arrive through both the collision and the trigger callback; the latch lets it
    // through once.
    if (!latch_.first(bullet)) return;
    Health -= Enemy::projectileDamage(bullet);
    Destroy(bullet);
    // Health isn't tested here, so the killing hit refreshes the bar too.
    if (HealthBar) UpdateHealth();
    Enemy::setTrigger(anim.get(), HurtHash);
    if (Health <= 0 && Alive) die();
    // Has to come after die, which clears Alive: a killing hit then sends Move false, and a
    // survived one true.
    Enemy::setBool(anim.get(), "Move", Alive);
}

void SnakeEnemyScript::die() {
    Rigidbody* body = rb.get();
    // An object of this name is released from its constraints, so that gravity can pull it down
    // during the death.
    if (gameObject()->name == "Snake" && body) {
        body->useGravity = true;
        body->isKinematic = false;
        body->freezePositionX = body->freezePositionY = body->freezeRotation = false;
    }
    Enemy::switchOffBody(body, true);
    Damage = 0;
    Enemy::reward(ExperienceContained, ScoreContained);
    Enemy::setTrigger(anim.get(), DieHash);
    Alive = false;
    // Waits DieTime so the death animation can play; Damage is already zero by then.
    Destroy(Enemy::rootOf(gameObject()), DieTime);
    Enemy::stopPatrol(gameObject());
}

void SnakeEnemyScript::UpdateHealth() {
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    EnemyHealthBar::refresh(bar, Health, TotalHealth);
    startRoutine(HideHeathBar());
}

Routine SnakeEnemyScript::HideHeathBar() { return EnemyHealthBar::hideLater(HealthBar, Health); }

Routine SnakeEnemyScript::LateDamage() {
    // Runs on real time, so a changed time scale doesn't alter it; the attack cool-down below runs
    // on scaled time.
    co_await WaitForSecondsRealtime(DamageDelay);
    DoDamage = true;
}

void SnakeEnemyScript::attack() {
    // ShootDelay is a flag: true means still cooling down. Calls at 0, 1 and 2 s attack at 0 and
    // 2, because 1 s lies within the 1.75 s and is dropped.
    if (ShootDelay) return;
    Enemy::setTrigger(anim.get(), "Attack");
    ShootDelay = true;
    startRoutine(ShootDelayHandler());
}

Routine SnakeEnemyScript::ShootDelayHandler() {
    co_await WaitForSeconds(attackCoolDown);
    ShootDelay = false;
}
