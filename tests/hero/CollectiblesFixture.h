/*
 * Builds one engine per test with physics and animation, puts the hero and its power-ups into it,
 * and lets tests add objects in front of the hero and advance time by fixed frames. Settings,
 * score, services and the log echo are global and outlive a test, so the constructor sets them
 * before any component exists and the destructor puts them back after the engine is gone. Objects
 * belong to the engine; the raw pointers kept here are only views of them.
 */
#pragma once
// The hero on a kinematic body with its PowerUps child (magnet reach a 3-unit circle, visuals 0
// shield, 1 magnet, 2 double coins), a coin counter label, a level controller that only counts,
// and helpers to lay coins and pick-ups in front of it. Real assets (animation controllers).

#include "../hero/HeroFixture.h"
#include "hero/Coins.h"
#include "hero/PowerUPFuntions.h"
#include "level/LevelManeger.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/GameServices.h"
#include "platform/ui/Text.h"

#include <string>

class CollectiblesFixture : public ::testing::Test {
protected:
    static constexpr float frame = 1.0f / 60;
    static constexpr float magnetReach = 3; // units

    CollectiblesFixture() {
        Log::setEcho(false);
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        resetPlayerManeger();
        MovementPlayer::Score = 0;
        LevelManeger::CurrentLevel = 0;
        GameServices::use(&services);
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
        PhysicsSystem::install(*engine);
        engine->addSystem(std::make_unique<AnimationSystem>(*engine));

        // Counts coins only: switched off before its first frame.
        level = engine->createObject("Level")->addComponent<LevelManeger>();
        level->setEnabled(false);

        player = engine->createObject("Player");
        player->tag = "Hero";
        player->layer = 9;
        hero = player->addComponent<MovementPlayer>();
        hero->setEnabled(false); // walking and energy are not what these tests look at
        auto* body = player->addComponent<Rigidbody>();
        // Kinematic and without gravity, the hero stays exactly where heroTo puts it.
        body->isKinematic = true;
        body->useGravity = false;
        player->addComponent<BoxCollider>()->size = {0.5f, 1};
        hero->CoinsText = engine->createObject("CoinsText")->addComponent<Text>();

        GameObject* powersObject = child(player, "PowerUps");
        powers = powersObject->addComponent<PowerUps>();
        powers->totalPowerUps = 3;
        powers->MagnetPower = 6;
        auto* reach = powersObject->addComponent<CircleCollider>();
        reach->isTrigger = true;
        reach->radius = magnetReach;
        // The order of creation gives the child indices that visual() takes. They start hidden, so
        // a visible one proves that its power-up was switched on.
        for (const char* name : {"Shield", "Magnet", "Icon2x"})
            child(powersObject, name)->setActive(false);
        // One frame runs the components' start-up work before a test changes their fields.
        frames(1);
    }
    ~CollectiblesFixture() override {
        // The engine goes first, while the services are still installed for whatever its
        // components do when destroyed; only then is the pointer to the services member cleared.
        engine.reset();
        GameServices::use(nullptr);
        Prefs::DeleteAll();
        MovementPlayer::Score = 0;
        Log::setEcho(true);
    }

    GameObject* child(GameObject* parent, const std::string& name) {
        GameObject* g = engine->createObject(name);
        g->transform().setParent(&parent->transform(), false);
        return g;
    }
    GameObject* visual(int i) const { return powers->transform()->getChild(i)->gameObject(); }

    // Returns a coin the engine owns and destroys after it is collected, so a test that waits that
    // long should hold a Ref to its object. Value is set before the coin's first frame.
    Coins* coinAt(float x, float y, int value = 1) {
        GameObject* g = engine->createObject("Coin");
        g->tag = "Coins";
        g->layer = 12;
        g->transform().localPosition = {x, y, 0};
        auto* c = g->addComponent<CircleCollider>();
        c->isTrigger = true;
        c->radius = 0.2f;
        g->addComponent<Animator>()->controller =
            AssetLoaders::get<AnimatorController>("anim/pickups/coin.controller.json");
        Coins* coin = g->addComponent<Coins>();
        coin->Value = value;
        return coin;
    }
    // The tag is also the start of the object's name. With the hero's box 0.5 wide and this one
    // 0.6, they touch when their centres are less than 0.55 apart in x.
    GameObject* pickUpAt(const std::string& tag, float x, float y) {
        GameObject* g = engine->createObject(tag + "PickUp");
        g->tag = tag;
        g->transform().localPosition = {x, y, 0};
        auto* c = g->addComponent<BoxCollider>();
        c->isTrigger = true;
        c->size = {0.6f, 0.6f};
        g->addComponent<PowerUPFuntions>();
        return g;
    }
    void heroTo(float x, float y) { player->transform().setPosition({x, y, 0}); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(frame);
    }
    // Rounds to the nearest frame: 0.6 s divided by the float frame comes out just under 36 and
    // would be cut to 35 without the added half.
    void seconds(double s) { frames(int(s / frame + 0.5)); }

    LocalGameServices services;
    std::unique_ptr<Engine> engine;
    LevelManeger* level = nullptr;
    GameObject* player = nullptr;
    MovementPlayer* hero = nullptr;
    PowerUps* powers = nullptr;
};
