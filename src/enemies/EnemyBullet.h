#pragma once
// The one enemy projectile: the plant's spit and the dinosaur's shot (launched sideways), the
// shooting boss's homing shot and the cannon ball (flies to its target). Tags "PlantBullet" and
// "CannonBullet" spin; the hero's shield knows "PlantBullet".

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <glm/vec3.hpp>

class EnemyBullet : public Component {
public:
    float Speed = 12.5f;     // launch or homing speed, units per second
    int Damage = 0;          // health the hero loses on a hit
    float DestroyTime = 2;   // s after the spawn before the projectile removes itself
    float TurnSpeed = 0;     // spin of spinning kinds, degrees per second
    Ref<GameObject> Target;  // where a cannon ball flies
    glm::vec3 TargetPos{0};  // the hero's body middle when a boss shot was fired
    bool BossBullet = false;
    bool IsFlipped = false;  // a boss shot flying towards +x
    bool DinoBullet = false;
    glm::vec3 pos{0};        // the current homing point of a boss shot

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;

    /// Launches sideways: towards +x when `side` is true, towards -x otherwise.
    void flip(bool side);
    /// Makes this a homing boss shot aimed at the hero's present height; `fliped` flies towards +x.
    void bossBullet(bool fliped);
};
