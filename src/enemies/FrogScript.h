#pragma once
// A frog: spent on its first touch of the hero (the hero is hurt and the frog still pays its
// reward), killed by one stomp, worn down by projectiles, and hopping towards -x now and then,
// never over an edge: a hop that would land on nothing is skipped.
// Unlike the other kinds its bar is its own child and its removal takes the body, not the root.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "enemies/EnemyCommon.h"

#include <glm/vec3.hpp>

class Animator;
class Rigidbody;

class FrogScript : public Component {
public:
    Ref<Rigidbody> Rb;
    float JumpDelay = 0.5f;    // scaled s before a hop
    float JumpHeight = 0.1f;   // upward speed added by a hop, units per second
    int Damage = 1;
    float JumpDistance = 0.1f; // speed towards -x added by a hop, units per second
    float Health = 20;
    float TotalHealth = 0;
    Ref<Animator> anim;
    float DieTime = 0.2f;      // scaled s from death to removal
    int ExperienceContained = 0;
    int ScoreContained = 0;
    int JumpHash = 0;
    glm::vec3 Jump{0.0f};      // (-JumpDistance, JumpHeight, 0), set before the first frame
    Ref<GameObject> HealthBar;
    Ref<GameObject> Player;
    bool Alive = true;
    int HurtHash = 0;
    int DieHash = 0;

    void awake() override;
    void start() override;
    void update() override;
    void onCollisionEnter(Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

    /// Shows the bar at Health / TotalHealth and starts its hide timer.
    void UpdateHealth();
    /// Shows the bar (if Health > 0), waits 1.5 s, hides it.
    Routine HideHeathBar();
    /// A stomp by the hero object `col`: one is enough.
    void Die(GameObject* col);
    /// One hop after JumpDelay, if alive.
    Routine startJump();
    /// Starts one startJump; the frog's idle animation calls it.
    void hop();
    /// Solid ground lies under the spot where a hop from here would land.
    bool groundWhereItLands() const;

private:
    void projectileHit(GameObject* bullet);
    void touchedHero(GameObject* hero);
    void die();

    Enemy::BulletLatch latch_;
};
