#pragma once
// The enemy plant (on the plant object, child 0 of the plant root): rises when the hero enters its
// detection zone, turns to face the hero, spits a projectile along its facing every
// TimeDelay + TimeDelayIdeal real seconds while the hero stays, and sinks 2 s after the hero
// leaves. Its health and contact damage live on the hit box (PlantEnemyHelper, root child 2).

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Animator;
class CapsuleCollider;

class PlantEnemy : public Component {
public:
    int Damage = 1;              // not consulted: the hit box holds the damage
    float Health = 30;           // not consulted: the hit box holds the health
    float TotalHealth = 0;
    float DieTime = 0.2f;        // s from death to removal of the plant root
    Ref<Animator> anim;
    int ScoreContained = 0;
    int ExperienceContained = 0;
    float DamageDelay = 1;       // real s between repeated contact hits of the hit box
    bool Alive = true;           // the plant rises and shoots only while set
    int HurtHash = 0, DieHash = 0;
    bool DoDamage = false;
    Ref<GameObject> Player;
    float TimeDelay = 0;         // real s from the start of the attack animation to the shot
    float TimeDelayIdeal = 2;    // real s of reload after rising and after each shot
    bool flipped = false;        // mirrored to face a hero on its right
    bool triggered = false;      // the hero is inside the detection zone
    bool NotTriggered = false, TriggerOff = false;
    Ref<Collider> other;         // the last hero collider that entered the zone
    Ref<GameObject> Bullet;      // template of the plant's projectile
    Ref<GameObject> Target;      // the shot origin, moved when the plant turns
    bool ShootReady = true;

    void awake() override;
    void start() override;
    void onTriggerEnter(Collider& col) override;
    void onTriggerStay(Collider& col) override;
    void onTriggerExit(Collider& col) override;

    /// The hit box's capsule (child 2 of the plant root), or null.
    CapsuleCollider* hitBoxCollider() const;

private:
    void face();
    Routine reload();
    Routine shoot();
    Routine sink();
};
