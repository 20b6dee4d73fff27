#pragma once
// On every hero projectile (tag "Bullet", layer 11): its launch, the fire ball's timeout, the
// hammer's spin, and the damage table enemies read from the projectile that started last.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <glm/vec3.hpp>
#include <vector>

class BulletScript : public Component {
public:
    float Speed = 12.5f;                   // launch speed along the facing, units per second
    static inline Ref<BulletScript> instance; // the projectile that started last
    std::vector<float> Damage;             // damage by weapon kind (entries 0 and 1)
    glm::vec3 Hammerforce{0.0f};           // force added to a hammer at launch, newtons
    float DestroyTime = 2;                 // s before a fire ball removes itself
    float TurnSpeed = 0;                   // hammer spin, degrees per second
    int projectile = 0;                    // the template's own kind; 1 spins

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(Collision& collision) override;

    /// Launches the projectile towards the left when fliped, the right otherwise.
    void fire(bool fliped);
    /// The damage of weapon `kind`; a kind past the table (a stored 2) uses the hammer's.
    float damageFor(int kind) const;
};
