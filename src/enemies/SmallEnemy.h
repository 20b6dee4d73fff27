#pragma once
// One component for several small creatures, told apart by the body's name and tag: the scorpion
// ("Scorpio") and the dinosaur ("Enemy") walk, hurt on contact and take projectiles; the snake's
// stomp part ("Snake", with SnakeEnemyScript beside it) hangs still until stomped; any other name
// (fliers) can only be stomped. Scene layout: the body's parent (the root) holds the body and the
// bar "EnemyCanvas"; the body has a rigid body, a solid collider and a trigger zone on top.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "enemies/EnemyCommon.h"

class Rigidbody;

class SmallEnemy : public Component {
public:
    Ref<Rigidbody> rb;
    int Damage = 1;          // hero health per hit
    float Health = 10;
    float TotalHealth = 0;   // Health as placed; the bar's denominator
    int ExperienceContained = 0;
    Ref<GameObject> Player;  // the hero
    int ScoreContained = 0;
    Ref<GameObject> HealthBar;
    bool NotSmall = true;    // contact and projectile handling off
    bool Fliped = false;     // the dinosaur is mirrored to face a hero on its right
    bool Alive = true;
    int shootNumber = 0;     // read and cleared by the dinosaur's shot point

    void start() override;
    void update() override;
    void onCollisionEnter(Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

    /// Shows the bar at Health / TotalHealth and starts its hide timer.
    void UpdateHealth();
    /// Shows the bar (if Health > 0), waits 1.5 s, hides it.
    Routine HideHeathBar();
    /// A stomp by the hero object `col`: the dinosaur loses half its health, anything else dies.
    void Die(GameObject* col);
    /// Removes the enemy's root at once (a flier's death animation calls it at its end).
    void BirdDie();

private:
    bool isDinosaur() const;
    void projectileHit(GameObject* bullet);
    void projectileDeath();
    void stompDinosaur(GameObject* hero);
    void face();

    Enemy::BulletLatch latch_;
};
