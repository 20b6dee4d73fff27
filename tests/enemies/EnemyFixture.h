#pragma once
// The hero on physics (MovementFixture) with the level controller on "Main Camera" carrying the
// bar sprites, and enemies built the way levels place them: a root holding the body (layer 10,
// kinematic rigid body, a solid box and, when asked, a trigger zone on top) and the shipped
// "EnemyCanvas" bar.
// Hero projectiles are the game's: trigger circles tagged "Bullet" with a BulletScript.

#include "../hero/MovementFixture.h"
#include "enemies/EnemyHealthBar.h"
#include "level/LevelManeger.h"
#include "platform/core/Scene.h"

#include <string>

class EnemyFixture : public MovementFixture {
protected:
    EnemyFixture() {
        // On the camera, where trigger zones look the level controller up.
        level = cameraMovement->gameObject()->addComponent<LevelManeger>();
        level->EnemyHealthBarSprite = AssetLoaders::get<Sprite>("sprites/ui/bar-fill.svg");
        level->EnemyHealthBarSpriteBack = AssetLoaders::get<Sprite>("sprites/ui/bar-frame.svg");
        hero->HealthCount = 10;
        PlayerManeger::TotalHealth = 10;
        PlayerManeger::Level = 1;
    }
    ~EnemyFixture() override {
        BulletScript::instance.reset();
        LevelManeger::instance.reset();
    }

    struct Built {
        GameObject* root = nullptr;
        GameObject* body = nullptr;
        GameObject* bar = nullptr;
    };

    /// An enemy of kind E named `name` at `at` (its feet), 0.8 x 0.6 units; the bar under the
    /// root (or under the body for the frog, `barOnBody`).
    template <class E>
    Built spawn(const std::string& name, glm::vec2 at, bool zone = true, bool barOnBody = false,
                const char* controller = nullptr) {
        Built b;
        b.root = engine->createObject(name + "Root");
        b.root->transform().localPosition = {at.x, at.y, 0};
        b.body = engine->createObject(name);
        b.body->layer = 10;
        b.body->transform().setParent(&b.root->transform(), false);
        auto* rb = b.body->addComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        rb->freezeRotation = true;
        auto* solid = b.body->addComponent<BoxCollider>();
        solid->size = {0.8f, 0.6f};
        solid->offset = {0, 0.3f};
        if (zone) {
            auto* top = b.body->addComponent<BoxCollider>();
            top->isTrigger = true;
            top->size = {0.5f, 0.4f};
            top->offset = {0, 0.8f};
        }
        if (controller) b.body->addComponent<Animator>()->controller = AssetLoaders::get<AnimatorController>(controller);
        b.body->addComponent<E>();
        b.bar = engine->instantiate(Resources::load("Enemies/EnemyCanvas"),
                                    barOnBody ? &b.body->transform() : &b.root->transform());
        return b;
    }

    /// A fire ball placed on `at`, flying nowhere; its damage is the fire ball's base of 16.
    GameObject* bullet(glm::vec2 at) {
        GameObject* b = engine->createObject("FireBall");
        b->tag = "Bullet";
        b->layer = 11;
        b->transform().localPosition = {at.x, at.y, 0};
        auto* r = b->addComponent<Rigidbody>();
        r->useGravity = false;
        auto* circle = b->addComponent<CircleCollider>();
        circle->isTrigger = true;
        circle->radius = 0.2f;
        // The prefab's table: the hit may come before the projectile's own start.
        b->addComponent<BulletScript>()->Damage = {16, 7};
        return b;
    }

    static bool exists(const Ref<GameObject>& o) { return bool(o); }

    LevelManeger* level = nullptr;
};
