#pragma once
// The snake hanging from a branch: hurts on contact (again every DamageDelay real seconds while
// touched), takes the hero's projectiles and strikes when its zone calls attack(). The same body
// carries a SmallEnemy for the stomp. Its bar stays where it was placed.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "enemies/EnemyCommon.h"

class Animator;
class Rigidbody;

class SnakeEnemyScript : public Component {
public:
    int Damage = 1;
    float Health = 30;
    float TotalHealth = 0;
    float DieTime = 0.2f;     // scaled s from death to removal
    Ref<Animator> anim;
    float DamageDelay = 1;    // real s between repeated contact hits
    bool Alive = true;
    int ScoreContained = 0;
    int HurtHash = 0;
    int ExperienceContained = 0;
    int DieHash = 0;
    bool DoDamage = false;    // a repeated contact hit is due
    bool ShootDelay = false;  // an attack is cooling down
    Ref<GameObject> Player;
    Ref<GameObject> HealthBar;
    Ref<Rigidbody> rb;

    void awake() override;
    void start() override;
    void onCollisionEnter(Collision& collision) override;
    void onCollisionStay(Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

    /// Shows the bar at Health / TotalHealth and starts its hide timer.
    void UpdateHealth();
    /// Shows the bar (if Health > 0), waits 1.5 s, hides it.
    Routine HideHeathBar();
    /// Waits DamageDelay real seconds, then marks a repeated contact hit as due.
    Routine LateDamage();
    /// A strike, unless one is cooling down (1.75 s).
    void attack();
    Routine ShootDelayHandler();

private:
    void projectileHit(GameObject* bullet);
    void die();

    Enemy::BulletLatch latch_;
};
