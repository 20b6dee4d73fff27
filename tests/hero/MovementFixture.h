/*
 * Builds a fresh engine and scene for each test and steps it at a fixed 60 frames a second, so a
 * test drives the hero through its public methods and reads back position, body velocity and
 * animator parameters. The constructor resets the process-wide statics first, then creates the
 * objects, and ends with the hero settled. Scene time advances only through frames(), which
 * seconds() and settle() build on. The raw pointers refer to objects held by the engine and must
 * not be used once the destructor has reset it.
 */
#pragma once
// The hero on physics and its animation controller, standing on a ground box tagged "platform":
// the hero's child 0 carries PowerUps with the double-coins icon at its child 2, and "Main
// Camera" carries the camera controller and Initialization.

#include "HeroFixture.h"
#include "hero/BulletScript.h"
#include "level/CameraMovement.h"
#include "level/Statemachine.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"

class MovementFixture : public ::testing::Test {
protected:
    static constexpr float frame = 1.0f / 60;

    MovementFixture() {
        Log::setEcho(false);
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        resetPlayerManeger();
        MovementPlayer::Score = 0;
        Statemachine::selectedState = GameState::Playing;
        Input::reset();
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
        PhysicsSystem::install(*engine);
        engine->addSystem(std::make_unique<InputSystem>(false));
        engine->addSystem(std::make_unique<AnimationSystem>(*engine));
        // Collision rules between layers are static state that outlives an engine. The hero is on
        // layer 9, so a pair left ignored by one test would change contacts in the next; the
        // destructor restores it too.
        Physics::ignoreLayerCollision(9, 10, false);

        ground = engine->createObject("Ground");
        ground->tag = "platform";
        // With a height of 1 and its centre at -0.5, the box has its top at y 0; its width of 40
        // spans x -20 to 20.
        ground->transform().localPosition = {0, -0.5f, 0};
        ground->addComponent<BoxCollider>()->size = {40, 1};

        GameObject* camera = engine->createObject("Main Camera");
        camera->tag = "MainCamera";
        cameraMovement = camera->addComponent<CameraMovement>();

        player = engine->createObject("Player");
        player->tag = "Hero";
        player->layer = 9;
        player->transform().localPosition = {0, 0.05f, 0};
        hero = player->addComponent<MovementPlayer>();
        hero->jumpPower = 11.5f;
        hero->movementSpeed = 4;
        hero->MaxHeightZoom = 4;
        hero->Energy = {1, 1, 1};
        body = player->addComponent<Rigidbody>();
        body->freezeRotation = true;
        player->addComponent<BoxCollider>()->size = {0.5f, 1};
        animator = player->addComponent<Animator>();
        animator->controller = AssetLoaders::get<AnimatorController>("anim/hero/hero.controller.json");
        // Added after the hero's own set-up ran, unlike a scene's components.
        hero->anim = animator;
        hero->rb = body;

        GameObject* powersObject = engine->createObject("PowerUps");
        powersObject->transform().setParent(&player->transform(), false);
        powers = powersObject->addComponent<PowerUps>();
        // Creation order fixes the child index: Shield 0, Magnet 1, Icon2x 2. Tests reach the icon
        // by index, so a new child belongs at the end.
        for (const char* name : {"Shield", "Magnet", "Icon2x"}) {
            GameObject* c = engine->createObject(name);
            c->transform().setParent(&powersObject->transform(), false);
        }
        part = engine->createObject("Torso");
        part->transform().setParent(&player->transform(), false);
        part->addComponent<SpriteRenderer>();
        hero->SpritesParts = {Ref<GameObject>(part)};

        init = camera->addComponent<Initialization>();
        init->player = hero;
        hero->init = init;
        hero->obj = cameraMovement;
        // Start-up code runs in these two frames. The totals and counts are written afterwards so
        // that nothing stored during start-up replaces them.
        frames(2);
        PlayerManeger::TotalHealth = 3;
        PlayerManeger::TotalEnergy = 3;
        hero->HealthCount = 3;
        hero->EnergyCount = 3;
        settle();
    }
    ~MovementFixture() override {
        // The engine goes first, so that component teardown cannot write to the shared statics
        // after they are cleared.
        engine.reset();
        Input::reset();
        Physics::ignoreLayerCollision(9, 10, false);
        Prefs::DeleteAll();
        Log::setEcho(true);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(frame);
    }
    // Adding 0.5 before the cast rounds to the nearest frame: 0.3 s gives 18 frames even if the
    // division lands just under 18.
    void seconds(float s) { frames(int(s / frame + 0.5f)); }
    /// Lets the hero fall onto the ground and land.
    void settle() {
        // Marked airborne by hand, so that a false flag afterwards proves a landing was detected.
        hero->jump = true;
        seconds(0.5f);
    }
    float x() const { return player->transform().position().x; }
    float y() const { return player->transform().position().y; }

    std::unique_ptr<Engine> engine;
    GameObject* ground = nullptr;
    GameObject* player = nullptr;
    GameObject* part = nullptr;
    MovementPlayer* hero = nullptr;
    Rigidbody* body = nullptr;
    Animator* animator = nullptr;
    PowerUps* powers = nullptr;
    CameraMovement* cameraMovement = nullptr;
    Initialization* init = nullptr;
};
