/*
 * Runs a frog from set-up to removal: hops are started through a handler, while contacts wear it
 * down or end it. Solid contact with the hero hurts the hero, trigger contact counts as a stomp,
 * and projectiles arriving either way share one path. Alive is the gate that lets death and its
 * reward happen once, and each of the three ways to die clears it before scheduling removal.
 */
#include "enemies/FrogScript.h"
#include "level/Singles.h"

#include "enemies/EnemyHealthBar.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "level/GameLayers.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/Reflect.h"

#include <cmath>

namespace {
// How far below its feet a frog still hops down to a lower floor; deeper is a pit.
constexpr float maxDrop = 2.0f;
} // namespace

REFLECT_COMPONENT(FrogScript) {
    t.field("Rb", &FrogScript::Rb);
    t.field("JumpDelay", &FrogScript::JumpDelay);
    t.field("JumpHeight", &FrogScript::JumpHeight);
    t.field("Damage", &FrogScript::Damage);
    t.field("JumpDistance", &FrogScript::JumpDistance);
    t.field("Health", &FrogScript::Health);
    t.field("TotalHealth", &FrogScript::TotalHealth);
    t.field("anim", &FrogScript::anim);
    t.field("DieTime", &FrogScript::DieTime);
    t.field("ExperienceContained", &FrogScript::ExperienceContained);
    t.field("ScoreContained", &FrogScript::ScoreContained);
    t.field("JumpHash", &FrogScript::JumpHash);
    t.field("Jump", &FrogScript::Jump);
    t.field("HealthBar", &FrogScript::HealthBar);
    t.field("Player", &FrogScript::Player);
    t.field("Alive", &FrogScript::Alive);
    t.field("HurtHash", &FrogScript::HurtHash);
    t.field("DieHash", &FrogScript::DieHash);
    t.handler("UpdateHealth", &FrogScript::UpdateHealth);
    t.handler("hop", &FrogScript::hop);
}

void FrogScript::awake() {
    JumpHash = Animator::stringToHash("Jump");
    HurtHash = Animator::stringToHash("Hurt");
    DieHash = Animator::stringToHash("Die");
}

void FrogScript::start() {
    // The Health set in the scene becomes the full-bar value, replacing whatever TotalHealth held.
    TotalHealth = Health;
    Player = Singles::heroObject();
    anim = getComponent<Animator>();
    Rb = getComponent<Rigidbody>();
    // Worked out once, so later changes to JumpDistance or JumpHeight do not alter the hop; the
    // defaults give (-0.1, 0.1, 0).
    Jump = {-JumpDistance, JumpHeight, 0.0f};
    HealthBar = EnemyHealthBar::find(gameObject());
    EnemyHealthBar::dress(HealthBar.get());
}

void FrogScript::update() { EnemyHealthBar::follow(HealthBar.get(), gameObject()); }

void FrogScript::onCollisionEnter(Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->compareTag(Enemy::heroTag)) touchedHero(Enemy::heroObject(other));
    else if (other->compareTag(Enemy::bulletTag)) projectileHit(other);
}

void FrogScript::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    if (o->compareTag(Enemy::heroTag)) Die(Enemy::heroObject(o));
    else if (o->compareTag(Enemy::bulletTag)) projectileHit(o);
}

void FrogScript::touchedHero(GameObject* hero) {
    if (!Alive) return;
    Player = hero;
    Enemy::setTrigger(anim.get(), DieHash);
    // Has to come before Damage is zeroed below, or the hero would be hit for nothing.
    Enemy::hurtHero(hero, Damage, gameObject(), ExperienceContained, ScoreContained);
    Enemy::switchOffBody(Rb.get(), false);
    Damage = 0;
    Enemy::reward(ExperienceContained, ScoreContained);
    Alive = false;
    Destroy(gameObject(), DieTime);
}

// With 20 health and 8 damage per hit, the first two hits leave 12 and 4 and refresh the bar; the
// third leaves -4, skips the bar and runs die(). A projectile the latch turns down neither hurts
// the frog nor is destroyed here.
void FrogScript::projectileHit(GameObject* bullet) {
    if (!latch_.first(bullet)) return;
    Health -= Enemy::projectileDamage(bullet);
    Destroy(bullet);
    if (HealthBar && Health > 0) UpdateHealth();
    if (Alive) Enemy::setTrigger(anim.get(), HurtHash);
    if (Health <= 0 && Alive) die();
    // Set after die() may have cleared Alive, so a killing hit also ends the "Move" state.
    Enemy::setBool(anim.get(), "Move", Alive);
}

// Does not test Alive itself; the caller must, or the reward would be paid twice.
void FrogScript::die() {
    Enemy::switchOffBody(Rb.get(), false);
    Damage = 0;
    Enemy::reward(ExperienceContained, ScoreContained);
    Enemy::setTrigger(anim.get(), DieHash);
    Alive = false;
    Destroy(gameObject(), DieTime);
}

// Ignores how much health is left. The Alive test comes first, so a frog waiting out DieTime
// neither bounces the hero nor pays again.
void FrogScript::Die(GameObject* col) {
    if (!Alive) return;
    Enemy::bounceHero(col);
    Health = 0;
    Damage = 0;
    Enemy::setTrigger(anim.get(), HurtHash);
    Enemy::setTrigger(anim.get(), DieHash);
    Enemy::reward(ExperienceContained, ScoreContained);
    Enemy::switchOffBody(Rb.get(), false);
    Alive = false;
    Destroy(gameObject(), DieTime);
}

void FrogScript::UpdateHealth() {
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    EnemyHealthBar::refresh(bar, Health, TotalHealth);
    startRoutine(HideHeathBar());
}

// Health is passed by value, so the routine works with the health at the moment of the hit, not
// what is left when the wait ends.
Routine FrogScript::HideHeathBar() { return EnemyHealthBar::hideLater(HealthBar, Health); }

Routine FrogScript::startJump() {
    if (!Alive) co_return;
    // The frog can be killed during this wait, which is why Alive is tested again after it.
    co_await WaitForSeconds(JumpDelay);
    // Frogs hop whether or not the hero is near; one far along must not hop into a pit out of
    // sight and fall out of the world, taking its kill with it.
    if (!Alive || !groundWhereItLands()) co_return;
    Enemy::setTrigger(anim.get(), JumpHash);
    // Added to the current velocity rather than replacing it; groundWhereItLands predicts with the
    // same sum, so the two must change together.
    if (Rigidbody* body = Rb.get()) body->setVelocity(body->velocity() + glm::vec2{Jump.x, Jump.y});
}

// Predicts the landing spot from the present velocity, so it must run before the hop is added.
// With Jump (-2, 5), gravity 10 and a frog at rest, the flight lasts 2 * 5 / 10 = 1 s and ends 2
// units to the left.
bool FrogScript::groundWhereItLands() const {
    const Rigidbody* body = Rb.get();
    // A body that gravity does not pull cannot fall into a pit, so the hop is allowed.
    if (!body || !body->useGravity || body->isKinematic) return true;
    const float g = std::abs(Physics::gravity().y * body->gravityScale);
    if (g <= 0 || Jump.y <= 0) return true;
    const float flight = 2 * Jump.y / g; // up and back down to the same height
    const glm::vec3 at = transform()->position();
    const glm::vec2 landing{at.x + (body->velocity().x + Jump.x) * flight, at.y + 0.5f};
    // What the frog could stand on: not the hero, enemies, projectiles or coins.
    const uint32_t ground = ~(GameLayer::bit(GameLayer::Hero) | GameLayer::bit(GameLayer::Enemy) |
                              GameLayer::bit(GameLayer::HeroProjectile) | GameLayer::bit(GameLayer::Coin));
    // The ray starts 0.5 above the feet, so a floor at foot level is not missed, and the added 0.5
    // keeps its reach at maxDrop below them.
    return Physics::raycast(landing, {0, -1}, maxDrop + 0.5f, ground);
}

void FrogScript::hop() { startRoutine(startJump()); }
