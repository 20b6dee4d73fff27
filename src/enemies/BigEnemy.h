#pragma once
// A big walker (the boar): hurts on contact, again every DamageDelay real seconds while touched,
// and is brought down by the hero's projectiles only. Its health bar is set in the scene.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "enemies/EnemyCommon.h"

class Animator;

class BigEnemy : public Component {
public:
    int Damage = 1;
    float Health = 30;
    float TotalHealth = 0;
    int ScoreContained = 0;
    float DieTime = 0.3f;   // scaled s from death to removal
    Ref<Animator> anim;
    float DamageDelay = 1;  // real s between repeated contact hits
    bool Alive = true;
    int HurtHash = 0;
    int ExperienceContained = 0;
    int DieHash = 0;
    bool DoDamage = false;  // a repeated contact hit is due
    Ref<GameObject> Player;
    Ref<GameObject> HealthBar; // set in the scene

    void awake() override;
    void start() override;
    void update() override;
    void onCollisionEnter(Collision& collision) override;
    void onCollisionStay(Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

    /// Shows the bar at Health / TotalHealth and starts its hide timer.
    void UpdateHealth();
    /// Shows the bar (if Health > 0), waits 1.5 s, hides it.
    Routine HideHeathBar();
    /// Waits DamageDelay real seconds, then marks a repeated contact hit as due.
    Routine LateDamage();
    /// The death brought by projectile `col`.
    void die(GameObject* col);

private:
    void projectileHit(GameObject* bullet);

    Enemy::BulletLatch latch_;
};
