#pragma once
// A boss's extra hit part (a weapon or limb switched on by its attack frames): hurts the hero it
// touches and hands the hero's projectiles on to the boss it belongs to.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class BossHelper : public Component {
public:
    int Damage = 1;
    Ref<GameObject> Boss; // the boss body this part belongs to

    void awake() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(Collision& collision) override;

private:
    void hitHero(GameObject* heroObject);
};
