#pragma once
// The orc boss (body "OrcEnemy" under a root "BossBlue"): walks its whole root towards the hero
// and, while the hero stays in reach, swings "Shoot_2" and "Shoot_1" in turn every AttackDelay
// seconds. Its first walk and swing need Attack set in the scene. The easy variant closes the
// arena itself when it starts following and leaves neither reward nor second gate at death.

#include "enemies/BossEnemyBase.h"

class Orcenemyboss : public BossEnemyBase {
public:
    Ref<Animator> Anim;   // the body's controller, taken before the first frame
    bool EasyOne = false; // the easy variant

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

protected:
    const char* hurtState() const override { return ""; }
    const char* deathState() const override { return "Die"; }
    float removalDelay() const override { return 1.55f; }
    bool removesWholeRoot() const override { return EasyOne; }
    float rewardHeight() const override { return -0.88f; }
    bool opensWholeArena() const override { return !EasyOne; }
    bool showsRewardAtOnce() const override { return false; }
    bool stopsPatrolOnDeath() const override { return false; }

private:
    void closeArena();
    Routine attackDelay();
};
