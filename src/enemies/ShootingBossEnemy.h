#pragma once
// The shooting boss (body "BossShooting"): while the hero is inside its activation zone it walks
// up and strikes in melee ("AttackM"); when the hero keeps out of the zone but in its range it
// fires a homing projectile ("AttackR") ShootDelay seconds into the ranged attack.

#include "enemies/BossEnemyBase.h"

class ShootingBossEnemy : public BossEnemyBase {
public:
    bool DelayBullet = false; // a ranged shot is pending
    float ShootDelay = 0;     // scaled s from the ranged attack's start to the shot
    Ref<GameObject> Bullet;   // template of the boss projectile
    Ref<GameObject> Target;   // the muzzle

    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onCollisionEnter(Collision& collision) override;

    /// Takes the hero at once and looks it up again one frame later (the arena's reset).
    void Lo();

protected:
    const char* hurtState() const override { return "ShootingBossHurt"; }
    const char* deathState() const override { return "ShootingBossDie"; }
    float removalDelay() const override { return 1.75f; }
    float rewardHeight() const override { return -0.11f; }
    bool hurtsOnlyWhileAlive() const override { return true; }

private:
    Routine attackDelay();
    Routine shotDelay();
    Routine lookUpAgain();
};
