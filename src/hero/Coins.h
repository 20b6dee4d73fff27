#pragma once
// On each coin (tag "Coins", physics layer 12): collected by the hero's touch, worth Value coins
// (twice that under double coins), 20 score and one towards the coin star. A coin the magnet has
// reached keeps flying to the hero until it is collected, also after the magnet ends. A coin
// with Jumping set bounces on platforms; it needs a Rigidbody and a solid collider besides its
// trigger, and its solid collider never meets the hero's.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Animator;

class Coins : public Component {
public:
    Ref<Animator> Anim;
    Ref<GameObject> Player;
    float JumpPower = 2;       // upward speed of a bounce, units per second
    bool Jumping = false;      // bounces on platforms
    int Value = 1;             // coins it is worth
    bool magnetAcitve = false; // being pulled to the hero
    bool Counted = false;      // collected
    float speedMagnet = 0;     // pull speed, units per second
    int DestroyHash = 0;       // id of the animation trigger "Destroy"

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(Collision& collision) override;

    /// Pulls the coin towards the hero at `speed` units per second, this frame and every frame after.
    void magnetActive(float speed);

    static constexpr float destroyDelay = 0.5f; // s of the collect animation before the coin goes
    static constexpr int scorePerCoin = 20;

private:
    void ignoreEnemyLayers() const;
    void ignoreHeroBody() const;
};
