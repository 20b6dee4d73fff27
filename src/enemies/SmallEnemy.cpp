/*
 * Handles contact, projectile hits and stomps for several creatures, choosing by the object's name
 * and, for the removal of a snake, by its tag. At the start the name decides physics and NotSmall;
 * a solid contact then hurts the hero or halts a fall, a hero in the trigger zone counts as a
 * stomp, and projectiles from either callback meet in projectileHit. Alive is the shared gate: a
 * death by projectile or stomp needs it set and clears it, so the reward is paid once. Both deaths
 * end in a delayed removal of the root.
 */
#include "enemies/SmallEnemy.h"
#include "level/Singles.h"

#include "enemies/EnemyHealthBar.h"
#include "enemies/SnakeEnemyScript.h"
#include "level/CameraMovement.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(SmallEnemy) {
    t.field("rb", &SmallEnemy::rb);
    t.field("Damage", &SmallEnemy::Damage);
    t.field("Health", &SmallEnemy::Health);
    t.field("TotalHealth", &SmallEnemy::TotalHealth);
    t.field("ExperienceContained", &SmallEnemy::ExperienceContained);
    t.field("Player", &SmallEnemy::Player);
    t.field("ScoreContained", &SmallEnemy::ScoreContained);
    t.field("HealthBar", &SmallEnemy::HealthBar);
    t.field("NotSmall", &SmallEnemy::NotSmall);
    t.field("Fliped", &SmallEnemy::Fliped);
    t.field("Alive", &SmallEnemy::Alive);
    t.field("shootNumber", &SmallEnemy::shootNumber);
    t.handler("UpdateHealth", &SmallEnemy::UpdateHealth);
    t.handler("BirdDie", &SmallEnemy::BirdDie);
}

namespace {
constexpr const char* scorpionName = "Scorpio";
constexpr const char* dinosaurName = "Enemy";
constexpr const char* snakeName = "Snake";
constexpr float corpseTime = 0.4f;      // s from a projectile death (or the dinosaur's) to removal
constexpr float stompCorpseTime = 0.5f; // s from a stomp death to removal
} // namespace

bool SmallEnemy::isDinosaur() const { return gameObject()->name == dinosaurName; }

void SmallEnemy::start() {
    TotalHealth = Health;
    Player = Singles::heroObject();
    rb = getComponent<Rigidbody>();
    const std::string& name = gameObject()->name;
    if (name == scorpionName || name == dinosaurName) {
        // Turns contact and projectile handling on for these two; other names keep the value they
        // were placed with.
        NotSmall = false;
        if (Rigidbody* body = rb.get()) body->useGravity = true;
    } else if (name == snakeName) {
        if (Rigidbody* body = rb.get()) {
            body->useGravity = false;
            body->isKinematic = false;
            // Held in place by constraints, not by being kinematic; Die lifts them when it lets
            // the snake fall.
            body->freezePositionX = body->freezePositionY = body->freezeRotation = true;
        }
    }
    Transform* parent = transform()->parent();
    HealthBar = parent ? EnemyHealthBar::find(parent->gameObject()) : nullptr;
    EnemyHealthBar::dress(HealthBar.get());
}

void SmallEnemy::update() {
    if (gameObject()->name != snakeName) EnemyHealthBar::follow(HealthBar.get(), gameObject());
    if (isDinosaur()) face();
}

void SmallEnemy::face() {
    CameraMovement* camera = CameraMovement::instance.get();
    GameObject* hero = camera ? camera->player.get() : nullptr;
    Transform* parent = transform()->parent();
    if (!hero || !parent) return;
    const float heroX = hero->transform().position().x, ownX = transform()->position().x;
    // Turns only when the facing disagrees: hero at 5, body at 3 and Fliped false mirrors the root
    // once, after which Fliped is true and neither half holds. Equal x changes nothing.
    if ((heroX > ownX && !Fliped) || (heroX < ownX && Fliped)) {
        Fliped = !Fliped;
        parent->localScale.x = -parent->localScale.x;
    }
}

void SmallEnemy::onCollisionEnter(Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->compareTag(Enemy::heroTag)) {
        if (Alive && !NotSmall) {
            Player = Enemy::heroObject(other);
            Enemy::hurtHero(Player.get(), Damage, gameObject(), ExperienceContained, ScoreContained);
        }
    } else if (other->compareTag(Enemy::platformTag)) {
        // A falling scorpion or dinosaur stays where it lands.
        if (gameObject()->name != snakeName)
            if (Rigidbody* body = rb.get(); body && Alive) {
                body->isKinematic = true;
                body->setVelocity({0, 0});
            }
    } else if (other->compareTag(Enemy::bulletTag)) {
        projectileHit(other);
    }
}

void SmallEnemy::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    if (o->compareTag(Enemy::heroTag)) Die(Enemy::heroObject(o));
    else if (o->compareTag(Enemy::bulletTag)) projectileHit(o);
}

void SmallEnemy::projectileHit(GameObject* bullet) {
    // NotSmall is tested first, so for such creatures the bullet is neither recorded nor
    // destroyed. The latch lets one bullet count once though it may touch both the solid and the
    // trigger shape.
    if (NotSmall || !latch_.first(bullet)) return;
    Health -= Enemy::projectileDamage(bullet);
    Destroy(bullet);
    if (HealthBar && Health > 0) UpdateHealth();
    // Played before the death check, so that on a killing hit Die is the state set last.
    Enemy::playState(getComponent<Animator>(), "Hurt");
    if (Health <= 0 && Alive) projectileDeath();
}

void SmallEnemy::projectileDeath() {
    Enemy::playState(getComponent<Animator>(), "Die");
    Enemy::switchOffBody(rb.get(), true);
    Damage = 0;
    Alive = false;
    Enemy::reward(ExperienceContained, ScoreContained);
    Enemy::stopPatrol(gameObject());
    Destroy(Enemy::rootOf(gameObject()), gameObject()->compareTag(snakeName) ? stompCorpseTime : corpseTime);
}

void SmallEnemy::UpdateHealth() {
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    EnemyHealthBar::refresh(bar, Health, TotalHealth);
    startRoutine(HideHeathBar());
}

Routine SmallEnemy::HideHeathBar() { return EnemyHealthBar::hideLater(HealthBar, Health); }

void SmallEnemy::Die(GameObject* col) {
    if (!Alive) return;
    if (isDinosaur()) {
        // Branches off before Alive is cleared, since a dinosaur may survive the stomp.
        stompDinosaur(col);
        return;
    }
    Alive = false;
    Damage = 0;
    Rigidbody* body = rb.get();
    const std::string& name = gameObject()->name;
    if (name == snakeName && body) {
        // Let go of the branch: it falls while its death plays.
        body->useGravity = true;
        body->isKinematic = false;
        // Undoes the freeze from start; with the constraints left on, gravity couldn't move the
        // body.
        body->freezePositionX = body->freezePositionY = body->freezeRotation = false;
    }
    Enemy::switchOffBody(body, true);
    Enemy::bounceHero(col);
    Enemy::reward(ExperienceContained, ScoreContained);
    Enemy::stopPatrol(gameObject());
    if (gameObject()->compareTag(snakeName)) {
        auto* snake = getComponent<SnakeEnemyScript>();
        // The snake's own script holds its animator, death trigger and DieTime; without the script
        // the root is removed after 0.5 s with no animation.
        if (snake) Enemy::setTrigger(snake->anim.get(), snake->DieHash);
        Destroy(Enemy::rootOf(gameObject()), snake ? snake->DieTime : stompCorpseTime);
        return;
    }
    Enemy::playState(getComponent<Animator>(), name == scorpionName ? "ScorpionDie" : "Die");
    Destroy(Enemy::rootOf(gameObject()), stompCorpseTime);
}

// With TotalHealth 10, the first stomp gives 5; the second finds 5 not above 5, subtracts 5 and
// kills. A dinosaur shot down to 4 goes to -1 and dies from one stomp.
void SmallEnemy::stompDinosaur(GameObject* hero) {
    Animator* anim = getComponent<Animator>();
    Enemy::playState(anim, "Hurt");
    // From full health two stomps kill: half of it, then the other half.
    Health = Health > TotalHealth * 0.5f ? Health * 0.5f : Health - TotalHealth * 0.5f;
    if (Health > 0) {
        UpdateHealth();
    } else {
        Enemy::switchOffBody(rb.get(), true);
        Damage = 0;
        Alive = false;
        Enemy::playState(anim, "Die");
        Enemy::reward(ExperienceContained, ScoreContained);
        Enemy::stopPatrol(gameObject());
        Destroy(Enemy::rootOf(gameObject()), corpseTime);
    }
    Enemy::bounceHero(hero);
}

// Pays no reward, since a stomped flier's was paid in Die; it may also remove the root before the
// 0.5 s set there are over.
void SmallEnemy::BirdDie() { Destroy(Enemy::rootOf(gameObject())); }
