/*
 * Acts as a go-between for a boss's separate hit part. Each touch, trigger or solid, is sorted by
 * tag: a "Bullet" goes to the TakeDamage of the boss in Boss, which also destroys the projectile,
 * and a "Hero" goes to hitHero. Without Boss, projectiles are ignored but the hero is still hurt.
 */
#include "enemies/BossHelper.h"

#include "enemies/BossEnemy.h"
#include "enemies/EnemyLinks.h"
#include "enemies/Orcenemyboss.h"
#include "hero/MovementPlayer.h"
#include "level/GameLayers.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/Reflect.h"

REFLECT_COMPONENT(BossHelper) {
    t.field("Damage", &BossHelper::Damage);
    t.field("Boss", &BossHelper::Boss);
}

void BossHelper::awake() { Log::trace("BossHelper"); }

// The damage source is the boss, else the part's parent, else the part itself. A hero that is not
// alive is left alone, and the zeros mean this hit carries no experience or score.
void BossHelper::hitHero(GameObject* heroObject) {
    Log::trace("BossHelperHero");
    MovementPlayer* h = enemylinks::heroOf(heroObject);
    if (!h || !h->alive) return;
    GameObject* source = Boss.get();
    if (!source) source = transform()->parent() ? transform()->parent()->gameObject() : gameObject();
    h->takeDamage(Damage, source, 0, 0);
}

void BossHelper::onTriggerEnter(Collider& other) {
    // The boss's parts and the boss's other enemies must not shove one another.
    Physics::ignoreLayerCollision(GameLayer::Enemy, GameLayer::Enemy, true);
    GameObject* o = other.gameObject();
    GameObject* boss = Boss.get();
    if (o->compareTag("Bullet") && boss) {
        // The name picks which component to ask for; on this trigger path a boss with any other
        // name ignores the projectile.
        if (boss->name == "OrcEnemy") {
            if (auto* orc = boss->getComponent<Orcenemyboss>()) orc->TakeDamage(o);
        } else if (boss->name == "Boss") {
            if (auto* melee = boss->getComponent<BossEnemy>()) melee->TakeDamage(o);
        }
    } else if (o->compareTag("Hero")) {
        hitHero(o);
    }
}

void BossHelper::onCollisionEnter(Collision& collision) {
    GameObject* o = collision.gameObject;
    if (!o) return;
    Log::trace(o->name);
    GameObject* boss = Boss.get();
    if (o->compareTag("Bullet") && boss) {
        // Here only "Boss" is matched by name; a boss with any other name is tried for an
        // Orcenemyboss component.
        if (boss->name == "Boss") {
            if (auto* melee = boss->getComponent<BossEnemy>()) melee->TakeDamage(o);
        } else if (auto* orc = boss->getComponent<Orcenemyboss>()) {
            orc->TakeDamage(o);
        }
    } else if (o->compareTag("Hero")) {
        hitHero(o);
    }
}
