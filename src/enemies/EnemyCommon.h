#pragma once
// What the enemy kinds share besides the health bar: recognising the hero and its projectiles,
// the hits landed on the hero, the kill reward, the stomp bounce, taking a dead body out of the
// physics, and the repeated contact damage of the walkers that keep hurting while touched.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class Animator;
class Collider;
class Rigidbody;

namespace Enemy {

constexpr const char* heroTag = "Hero";
constexpr const char* bulletTag = "Bullet";
constexpr const char* platformTag = "platform";

/// The hero object behind a touching collider: the nearest object up the chain that carries the
/// hero's component, else the collider's own object.
GameObject* heroObject(GameObject* touching);
/// One hit on the hero: its takeDamage with the enemy's damage, body and reward.
void hurtHero(GameObject* hero, int damage, GameObject* source, int experience, int score);
/// The kill reward, through the hero's progress (counts the kill, adds score and experience).
void reward(int experience, int score);
/// Damage of the selected weapon from the projectile table; the hitting projectile's own table
/// when no projectile has started yet.
float projectileDamage(GameObject* bullet);
/// The stomp bounce: the hero's body goes straight up at 4 units per second, airborne, in the
/// idle pose with the jump flag set.
void bounceHero(GameObject* hero);
/// The body stops taking part in collisions; with `dropThrough` it is also made non-kinematic,
/// so a body under gravity falls through the ground while its death plays.
void switchOffBody(Rigidbody* body, bool dropThrough);
/// Whether the projectile overlaps one of the body's solid colliders (not only a trigger zone of
/// it), for bodies whose zones reach well beyond them.
bool touchesSolid(const GameObject* bullet, const GameObject* body);
/// Stops the way-point mover on the body, if it has one.
void stopPatrol(GameObject* body);
/// The body's parent, or the body itself when it is a root.
GameObject* rootOf(GameObject* body);
/// Plays a state / sets a trigger or bool when the animator has a controller (and the parameter).
void playState(Animator* anim, const char* state);
void setTrigger(Animator* anim, int hash);
void setTrigger(Animator* anim, const char* trigger);
void setBool(Animator* anim, const char* name, bool value);

/// Lets one projectile count once, though it may touch both the body and its trigger zone in
/// the same step.
class BulletLatch {
public:
    /// True the first time this projectile is seen.
    bool first(const GameObject* bullet) {
        if (!bullet || bullet->id() == last_) return false;
        last_ = bullet->id();
        return true;
    }

private:
    ObjectId last_;
};

/// Contact damage of the kinds that repeat it: a first touch hurts at once; a lasting touch hurts
/// again each time LateDamage has set DoDamage (every DamageDelay real seconds). DoDamage outlives
/// the contact, so a hit that fell due during a gap lands on the next continued contact.
template <class E>
void contactBegins(E& enemy, GameObject* hero) {
    enemy.Player = hero;
    if (enemy.Alive)
        hurtHero(hero, enemy.Damage, enemy.gameObject(), enemy.ExperienceContained, enemy.ScoreContained);
    enemy.startRoutine(enemy.LateDamage());
}

template <class E>
void contactContinues(E& enemy, GameObject* hero) {
    if (!enemy.DoDamage) return;
    enemy.DoDamage = false;
    contactBegins(enemy, hero);
}

/// A contact of the kinds that hurt on touch and take projectile hits through their body: the
/// hero starts the contact damage, a projectile goes to `hit`.
template <class E, class Hit>
void contactEnters(E& enemy, GameObject* other, Hit&& hit) {
    if (!other) return;
    if (other->compareTag(heroTag)) contactBegins(enemy, heroObject(other));
    else if (other->compareTag(bulletTag)) hit(other);
}

/// The same contact lasting: the repeated damage, when it has fallen due.
template <class E>
void contactStays(E& enemy, GameObject* other) {
    if (other && other->compareTag(heroTag)) contactContinues(enemy, heroObject(other));
}

} // namespace Enemy
