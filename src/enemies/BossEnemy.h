#pragma once
// The melee boss (body named "Boss"): walks up to the hero once its attack delay has run out,
// strikes at once when the hero comes into reach and then every AttackDelay seconds, alternating
// "Attack1" and "Attack2" (or the single state "Attack-1" for the red variant).

#include "enemies/BossEnemyBase.h"

class BossEnemy : public BossEnemyBase {
public:
    bool RedBoss = false; // one attack state instead of the two triggers

    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

protected:
    const char* hurtState() const override { return "bossHurt"; }
    const char* deathState() const override { return "BossDie"; }
    float removalDelay() const override { return 0.75f; }
    float rewardHeight() const override { return 0; }

private:
    void strike();
    Routine attackDelay();
};
