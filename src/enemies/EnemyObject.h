#pragma once
// The dinosaur's shot point "BulletLocationDiano", a child of the dinosaur's body: its attack
// animation switches it on once per shot, and each switch-on fires one projectile along the
// dinosaur's facing, unless the dinosaur was told to skip one (shootNumber 1).

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class EnemyObject : public Component {
public:
    Ref<GameObject> DianoBullet; // template of the dinosaur's projectile
    float DestroyTime = 1.5f;    // s each dinosaur projectile lives

    void onEnable() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(Collision& collision) override;

private:
    void touched(GameObject* other);
};
