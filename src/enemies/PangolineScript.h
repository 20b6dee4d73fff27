#pragma once
// A pangolin: walks, rolls up when the hero comes into its zone, hurts on contact (again every
// DamageDelay real seconds while touched) and dies to the hero's projectiles.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "enemies/EnemyCommon.h"

class Animator;

class PangolineScript : public Component {
public:
    int Damage = 1;
    float Health = 30;
    float TotalHealth = 0;
    float DieTime = 0.2f;   // scaled s from death to removal
    Ref<Animator> anim;
    float DamageDelay = 1;  // real s between repeated contact hits
    bool Alive = true;
    int HurtHash = 0;
    int ExperienceContained = 0;
    int ScoreContained = 0;
    int DieHash = 0;
    bool DoDamage = false;  // a repeated contact hit is due
    Ref<GameObject> HealthBar;
    Ref<GameObject> Player;

    void awake() override;
    void start() override;
    void update() override;
    void onCollisionEnter(Collision& collision) override;
    void onCollisionStay(Collision& collision) override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;

    /// Shows the bar at Health / TotalHealth and starts its hide timer.
    void UpdateHealth();
    /// Shows the bar (if Health > 0), waits 1.5 s, hides it.
    Routine HideHeathBar();
    /// Waits DamageDelay real seconds, then marks a repeated contact hit as due.
    Routine LateDamage();

private:
    void projectileHit(GameObject* bullet);
    void die();

    Enemy::BulletLatch latch_;
};
