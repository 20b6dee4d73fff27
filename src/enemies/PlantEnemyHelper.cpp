#include "enemies/PlantEnemyHelper.h"

#include "enemies/EnemyLinks.h"
#include "enemies/PlantEnemy.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "level/LevelManeger.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

REFLECT_COMPONENT(PlantEnemyHelper) {
    t.field("Damage", &PlantEnemyHelper::Damage);
    t.field("Health", &PlantEnemyHelper::Health);
    t.field("TotalHealth", &PlantEnemyHelper::TotalHealth);
    t.field("Player", &PlantEnemyHelper::Player);
    t.field("Alive", &PlantEnemyHelper::Alive);
    t.field("DoDamage", &PlantEnemyHelper::DoDamage);
    t.field("HealthBar", &PlantEnemyHelper::HealthBar);
    t.field("obj", &PlantEnemyHelper::obj);
    t.handler("UpdateHealth", &PlantEnemyHelper::UpdateHealth);
}

namespace {
constexpr double barShowTime = 1.5; // scaled s

Image* barFill(GameObject* bar) {
    if (!bar || bar->transform().childCount() == 0) return nullptr;
    Transform* back = bar->transform().getChild(0);
    if (back->childCount() == 0) return nullptr;
    return back->getChild(0)->gameObject()->getComponent<Image>();
}
} // namespace

void PlantEnemyHelper::start() {
    TotalHealth = Health;
    if (Transform* root = transform()->parent())
        for (int i = 0; i < root->childCount(); ++i)
            if (root->getChild(i)->gameObject()->name == "EnemyCanvas") {
                HealthBar = root->getChild(i)->gameObject();
                break;
            }
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    // Dressed from the level controller's sprites so every enemy bar in the game matches.
    if (bar->transform().childCount() > 0) {
        GameObject* back = bar->transform().getChild(0)->gameObject();
        if (auto* image = back->getComponent<Image>()) {
            if (LevelManeger* level = LevelManeger::instance.get(); level && level->EnemyHealthBarSpriteBack)
                image->sprite = level->EnemyHealthBarSpriteBack;
            image->color = Color::white();
        }
        if (Image* fill = barFill(bar))
            if (LevelManeger* level = LevelManeger::instance.get(); level && level->EnemyHealthBarSprite)
                fill->sprite = level->EnemyHealthBarSprite;
    }
    bar->setActive(false);
}

void PlantEnemyHelper::lateUpdate() {
    if (GameObject* bar = HealthBar.get(); bar && bar->activeSelf())
        bar->transform().setPosition(transform()->position());
}

void PlantEnemyHelper::UpdateHealth() {
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    bar->transform().setPosition(transform()->position());
    if (Health > 0) bar->setActive(true);
    if (Image* fill = barFill(bar)) fill->fillAmount = TotalHealth > 0 ? Health / TotalHealth : 0;
    startRoutine(HideHeathBar());
}

Routine PlantEnemyHelper::HideHeathBar() {
    if (GameObject* bar = HealthBar.get(); bar && Health > 0) bar->setActive(true);
    co_await WaitForSeconds(barShowTime);
    if (GameObject* bar = HealthBar.get()) bar->setActive(false);
}

void PlantEnemyHelper::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag("Bullet")) projectileHit(other.gameObject());
}

void PlantEnemyHelper::onCollisionEnter(Collision& collision) {
    GameObject* o = collision.gameObject;
    if (!o) return;
    if (o->compareTag("Bullet")) {
        projectileHit(o);
        return;
    }
    if (!o->compareTag("Hero") || !Alive) return;
    Player = o;
    hitHero(o);
    startRoutine(LateDamage());
}

void PlantEnemyHelper::onCollisionStay(Collision& collision) {
    GameObject* o = collision.gameObject;
    if (!o || !o->compareTag("Hero") || !DoDamage || !Alive) return;
    DoDamage = false;
    hitHero(o);
    startRoutine(LateDamage());
}

void PlantEnemyHelper::hitHero(GameObject* hero) {
    PlantEnemy* plant = obj.get();
    if (MovementPlayer* h = enemylinks::heroOf(hero))
        h->takeDamage(Damage, gameObject(), plant ? plant->ExperienceContained : 0, plant ? plant->ScoreContained : 0);
}

Routine PlantEnemyHelper::LateDamage() {
    PlantEnemy* plant = obj.get();
    co_await WaitForSecondsRealtime(plant ? plant->DamageDelay : 1.0f);
    DoDamage = true;
}

void PlantEnemyHelper::projectileHit(GameObject* projectile) {
    if (lastProjectile_ == projectile) return;
    lastProjectile_ = projectile;
    PlantEnemy* plant = obj.get();
    Health -= enemylinks::projectileDamage();
    if (plant)
        if (Animator* a = plant->anim.get()) a->play("PlantHurt");
    if (Health > 0) UpdateHealth();
    Destroy(projectile);
    // A hit box whose Alive the scene leaves clear loses health but never dies.
    if (Health > 0 || !Alive) return;
    if (auto* capsule = getComponent<CapsuleCollider>()) capsule->setEnabled(false);
    Damage = 0;
    Alive = false;
    if (!plant) {
        Destroy(transform()->parent() ? transform()->parent()->gameObject() : gameObject());
        return;
    }
    if (auto* body = plant->getComponent<Rigidbody>()) body->detectCollisions = false;
    PlayerManeger::IncreasePlayerLevel(plant->ExperienceContained, plant->ScoreContained);
    if (Animator* a = plant->anim.get()) a->setTrigger("Die");
    if (auto* sprite = plant->getComponent<SpriteRenderer>()) sprite->setEnabled(true);
    Transform* root = plant->transform()->parent();
    Destroy(root ? root->gameObject() : plant->gameObject(), plant->DieTime);
}
