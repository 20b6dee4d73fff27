/*
 * Keeps the plant's health and turns contacts into damage both ways. Touching the hero hurts at
 * once and starts a timer that arms DoDamage for the next hit. A projectile, arriving as trigger
 * or collision, goes through projectileHit, which lowers Health, updates the bar and on death pays
 * the reward and schedules removal. The plant in obj supplies the animator, the timings and the
 * reward values.
 */
#include "enemies/PlantEnemyHelper.h"

#include "enemies/EnemyHealthBar.h"
#include "enemies/EnemyLinks.h"
#include "enemies/PlantEnemy.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"

REFLECT_COMPONENT(PlantEnemyHelper) {
    t.field("Damage", &PlantEnemyHelper::Damage);
    t.field("Health", &PlantEnemyHelper::Health);
    t.field("TotalHealth", &PlantEnemyHelper::TotalHealth);
    t.field("Player", &PlantEnemyHelper::Player);
    t.field("Alive", &PlantEnemyHelper::Alive);
    t.field("DoDamage", &PlantEnemyHelper::DoDamage);
    t.field("HealthBar", &PlantEnemyHelper::HealthBar);
    t.field("obj", &PlantEnemyHelper::obj);
    t.handler("UpdateHealth", &PlantEnemyHelper::UpdateHealth);
}

void PlantEnemyHelper::start() {
    // Taken before any hit, because the bar shows Health against it: 30 placed and 20 left fill
    // two thirds.
    TotalHealth = Health;
    if (Transform* root = transform()->parent()) HealthBar = EnemyHealthBar::find(root->gameObject());
    EnemyHealthBar::dress(HealthBar.get());
}

void PlantEnemyHelper::lateUpdate() {
    if (GameObject* bar = HealthBar.get(); bar && bar->activeSelf()) EnemyHealthBar::follow(bar, gameObject());
}

void PlantEnemyHelper::UpdateHealth() {
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    EnemyHealthBar::follow(bar, gameObject());
    EnemyHealthBar::refresh(bar, Health, TotalHealth);
    startRoutine(EnemyHealthBar::hideLater(HealthBar, Health));
}

void PlantEnemyHelper::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag("Bullet")) projectileHit(other.gameObject());
}

void PlantEnemyHelper::onCollisionEnter(Collision& collision) {
    GameObject* o = collision.gameObject;
    if (!o) return;
    if (o->compareTag("Bullet")) {
        projectileHit(o);
        return;
    }
    if (!o->compareTag("Hero") || !Alive) return;
    Player = o;
    hitHero(o);
    startRoutine(LateDamage());
}

void PlantEnemyHelper::onCollisionStay(Collision& collision) {
    GameObject* o = collision.gameObject;
    if (!o || !o->compareTag("Hero") || !DoDamage || !Alive) return;
    // Uses up the due hit and restarts the timer. With a DamageDelay of 1, lasting contact hurts
    // at about 0, 1 and 2 s.
    DoDamage = false;
    hitHero(o);
    startRoutine(LateDamage());
}

void PlantEnemyHelper::hitHero(GameObject* hero) {
    PlantEnemy* plant = obj.get();
    if (MovementPlayer* h = enemylinks::heroOf(hero))
        h->takeDamage(Damage, gameObject(), plant ? plant->ExperienceContained : 0, plant ? plant->ScoreContained : 0);
}

Routine PlantEnemyHelper::LateDamage() {
    PlantEnemy* plant = obj.get();
    co_await WaitForSecondsRealtime(plant ? plant->DamageDelay : 1.0f);
    DoDamage = true;
}

void PlantEnemyHelper::projectileHit(GameObject* projectile) {
    if (lastProjectile_ == projectile) return;
    lastProjectile_ = projectile;
    PlantEnemy* plant = obj.get();
    Health -= enemylinks::projectileDamage();
    if (plant)
        if (Animator* a = plant->anim.get()) a->play("PlantHurt");
    // The killing hit skips the bar. From 30, hits of 10 would show 20 and 10, and the third goes
    // straight on to the death steps.
    if (Health > 0) UpdateHealth();
    Destroy(projectile);
    // A hit box whose Alive the scene leaves clear loses health but never dies.
    if (Health > 0 || !Alive) return;
    if (auto* capsule = getComponent<CapsuleCollider>()) capsule->setEnabled(false);
    Damage = 0;
    // With the guard above this makes death happen once: a projectile landing before the root is
    // gone can't pay the reward again.
    Alive = false;
    if (!plant) {
        // Without a plant there is no reward, animation or DieTime to use, so the root goes at
        // once.
        Destroy(transform()->parent() ? transform()->parent()->gameObject() : gameObject());
        return;
    }
    if (auto* body = plant->getComponent<Rigidbody>()) body->detectCollisions = false;
    PlayerManeger::IncreasePlayerLevel(plant->ExperienceContained, plant->ScoreContained);
    if (Animator* a = plant->anim.get()) a->setTrigger("Die");
    if (auto* sprite = plant->getComponent<SpriteRenderer>()) sprite->setEnabled(true);
    Transform* root = plant->transform()->parent();
    // Delayed by DieTime, 0.2 s by default, so that the Die animation gets time to show; the root
    // takes plant, hit box and bar with it.
    Destroy(root ? root->gameObject() : plant->gameObject(), plant->DieTime);
}
