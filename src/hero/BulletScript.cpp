/*
 * Launches the hero's projectile, spins it, supplies its damage and removes it on certain
 * obstacles. Setup derives the damage list from the weapon levels and restores the selected weapon
 * into PlayerManeger::Projectile, which fire then reads to choose the launch. The component's own
 * projectile field only decides the spin.
 */
#include "hero/BulletScript.h"

#include "hero/PlayerManeger.h"
#include "level/GameLayers.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "hero/Progress.h"

#include <algorithm>
#include <string>

REFLECT_COMPONENT(BulletScript) {
    t.field("Speed", &BulletScript::Speed);
    t.staticField("instance", &BulletScript::instance);
    t.field("Damage", &BulletScript::Damage);
    t.field("Hammerforce", &BulletScript::Hammerforce);
    t.field("DestroyTime", &BulletScript::DestroyTime);
    t.field("TurnSpeed", &BulletScript::TurnSpeed);
    t.field("projectile", &BulletScript::projectile);
}

void BulletScript::start() {
    instance = this;
    // False lifts the ignore, so projectiles touch these two layers again.
    Physics::ignoreLayerCollision(GameLayer::Hero, GameLayer::HeroProjectile, false);
    Physics::ignoreLayerCollision(GameLayer::Coin, GameLayer::HeroProjectile, false);
    if (Damage.size() < 2) Damage.resize(2);
    // Replaces whatever the scene stored: a FireDamage of 3 gives 22, and a HammerDamage of 3
    // gives 13. The resize above guarantees both slots exist.
    Damage[0] = 2.0f * float(PlayerManeger::FireDamage) + 16;
    Damage[1] = 2.0f * float(PlayerManeger::HammerDamage) + 7;
    if (int stored = Progress::get(Progress::Key::SelectedWeapon); stored != 0) {
        PlayerManeger::Projectile = stored;
    } else {
        PlayerManeger::Projectile = 0;
        Progress::set(Progress::Key::SelectedWeapon, 0);
    }
    // Depends on the selection restored just above; only kind 0 gets a timed removal here, other
    // kinds last until something else destroys them.
    if (PlayerManeger::Projectile == 0) Destroy(gameObject(), DestroyTime);
}

void BulletScript::update() {
    if (projectile == 1) transform()->setLocalAngleZ(transform()->localAngleZ() + TurnSpeed * Time::deltaTime());
}

float BulletScript::damageFor(int kind) const {
    if (Damage.empty()) return 0;
    // Kinds past 1 come from the store or the cloud; they already sound and swing as the hammer.
    size_t index = std::clamp(kind, 0, 1);
    // A kind of 5 is clamped to 1 and uses the hammer's entry. If the list still holds one entry,
    // as it can before start has run, that entry is used.
    return index < Damage.size() ? Damage[index] : Damage.back();
}

void BulletScript::fire(bool fliped) {
    Rigidbody* body = getComponent<Rigidbody>();
    if (!body) return;
    const int kind = PlayerManeger::Projectile;
    Log::trace("Hammerforce = (" + std::to_string(Hammerforce.x) + ", " + std::to_string(Hammerforce.y) + ")");
    const bool hammer = PlayerManeger::isHammer(kind);
    // Speed is added to the velocity the body already has, negative when fliped. A hammer gets
    // Hammerforce on top.
    if (kind == 0 || hammer) body->setVelocity(body->velocity() + glm::vec2{fliped ? -Speed : Speed, 0.0f});
    if (hammer) body->addForce({Hammerforce.x, Hammerforce.y});
    glm::vec2 v = body->velocity();
    Log::trace("Speed = (" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")");
}

void BulletScript::onTriggerEnter(Collider& other) {
    GameObject* o = other.gameObject();
    if (o->compareTag("platform") || o->compareTag("Static") || o->compareTag("PlayerHurt") || o->name == "JumpHelper")
        Destroy(gameObject());
}

void BulletScript::onCollisionEnter(Collision& collision) {
    GameObject* o = collision.gameObject;
    if (o && (o->compareTag("Spring") || o->compareTag("BossHelper") || o->compareTag("SpringLight")))
        Destroy(gameObject());
}
