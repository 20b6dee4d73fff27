#pragma once
// What the three bosses share, on the boss body (child 1 of the boss root; child 0 is the
// activation zone, child 2 the coin reward): integer health shown on the HUD's boss bar with a
// health text and a damage popup, facing, the edge-marker flags, contact damage, the projectile
// hit and death, and the removal at death that shows the reward and opens the arena.
// BossEnemy, Orcenemyboss and ShootingBossEnemy add their walking and attacks.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Animator;
class Image;

class BossEnemyBase : public Component {
public:
    int Health = 0;             // set in the scene
    int Damage = 0;             // contact damage to the hero
    int Level = 0;
    int TotalHealth = 0;        // Health before the first frame
    int Reward = 0;             // coins of the reward pick-up
    float MoveSpeed = 0;        // units per second
    float AttackDelay = 0;      // scaled s between attacks
    float AttackType = 0;       // which of the two attacks comes next: 0 or 1
    bool Walk = false;
    bool Attack = false;        // an attack is ready
    bool Ideal = false, Attack2 = false, Hurt = false, Die = false;
    bool FollowPlayer = false;  // the hero is inside the activation zone
    bool AttackNow = false;     // the hero is inside the attack range (melee boss)
    bool Alive = true;
    int ExperienceContained = 0;
    int ScoreContained = 0;
    Ref<Transform> Player;      // the hero, taken one frame after start
    bool OutOfRangeLeft = false, OutOfRangeRight = false; // touching an arena edge marker
    bool Flipped = false;       // mirrored to face a hero on its right
    Ref<Image> HealthBar;       // the fill of the HUD's boss bar
    Ref<GameObject> Coin;

    void start() override;
    void onCollisionEnter(Collision& collision) override;
    void onDestroy() override;

    /// Turns to face `col`.
    void Flip(GameObject* col);
    /// A hero projectile `col` hit the boss: health, popup, bar, and death at 0.
    virtual void TakeDamage(GameObject* col);
    /// Writes "Health / TotalHealth" (while Health >= 0) and the fill fraction into the bar.
    void updateHealth();
    /// The boss bar panel (the fill's parent), or null.
    GameObject* barPanel() const;
    /// The animation controller of the body.
    Animator* animator() const;

protected:
    // What each kind changes in the shared model.
    virtual const char* hurtState() const = 0;    // "" for none
    virtual const char* deathState() const = 0;
    virtual float removalDelay() const = 0;       // scaled s from death to removal
    virtual bool removesWholeRoot() const { return false; }
    virtual float rewardHeight() const = 0;       // local y of the reward under the root
    virtual bool opensWholeArena() const { return false; } // both gates, then the reward
    virtual bool showsRewardAtOnce() const { return true; }
    virtual bool stopsPatrolOnDeath() const { return true; }
    virtual bool hurtsOnlyWhileAlive() const { return false; }

    /// The hero object, from Player or the camera.
    GameObject* hero() const;
    /// The hero is left (right) of the body and that side's edge marker is not touched.
    bool sideOpen() const;
    /// A hero projectile reaching the body itself, not only the attack range around it.
    bool reachesBody(Collider& projectile) const;
    /// Sets or clears the edge flag named by `marker`.
    void markEdge(GameObject* marker, bool on);
    void setWalkPose(bool walking) const;
    GameObject* rootChild(int index) const;

private:
    Routine findPlayer();
    Routine hidePopup();
    Ref<GameObject> lastHit_; // a projectile touching two of our shapes counts once
};
