#pragma once
// The plant's hit box (child 2 of the plant root, a capsule switched off while the plant is down):
// holds the plant's health, hurts the hero on contact every DamageDelay real seconds, takes the
// hero's projectiles and kills the plant. The bar is the root's "EnemyCanvas".

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class PlantEnemy;

class PlantEnemyHelper : public Component {
public:
    int Damage = 1;
    float Health = 30;
    float TotalHealth = 0;
    Ref<GameObject> Player;
    bool Alive = false;     // hurts and can die only while set (the scene sets it)
    bool DoDamage = false;  // a repeated contact hit is due
    Ref<GameObject> HealthBar;
    Ref<PlantEnemy> obj;    // the plant this hit box belongs to

    void start() override;
    void lateUpdate() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(Collision& collision) override;
    void onCollisionStay(Collision& collision) override;

    /// Moves the bar to the hit box, fills it to Health / TotalHealth and hides it 1.5 s later.
    void UpdateHealth();

private:
    void hitHero(GameObject* hero);
    void projectileHit(GameObject* projectile);
    Routine LateDamage();
    Ref<GameObject> lastProjectile_; // a projectile touching two of our shapes counts once
};
