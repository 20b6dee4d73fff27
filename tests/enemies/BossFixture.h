/*
 * Builds by hand the smallest boss fight the enemy code can run on, without the shipped prefabs.
 * The constructor prepares what the bosses look up elsewhere: the damage table and the HUD bar. A
 * test then calls buildBoss, then buildArena, which takes the body from the first call, and runs
 * frames so the components start. The fields point at what was built last, while the engine owns
 * the objects.
 */
#pragma once
// The hero on physics (from the hero tests) with a HUD whose last child is the boss bar (fill,
// health text, damage popup), a hero projectile damage table, and builders for a boss (root,
// activation zone, body, reward) and a boss arena (zone, two gates, two cannons).

#include "enemies/BossCageTrigger.h"
#include "enemies/BossEnemy.h"
#include "enemies/Orcenemyboss.h"
#include "economy/Rewarded.h"
#include "enemies/ShootingBossEnemy.h"
#include "hero/MovementFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

// EasyOrc shares the object names, controller and component of Orc and differs only in its EasyOne
// flag.
enum class BossKind { Melee, Orc, EasyOrc, Shooting };

// Adds the fight to the moving hero of the base fixture, so a test has player, boss and arena in
// one engine.
class BossFixture : public MovementFixture {
protected:
    BossFixture() {
        // The damage table enemies read; a template never starts, so its table stays as set.
        GameObject* table = engine->createObject("FireBall", &engine->templateStore());
        damageTable = table->addComponent<BulletScript>();
        damageTable->Damage = {18.9f, 7.0f};
        // The table is reached through a static, so the destructor has to clear it again before
        // another test builds its own.
        BulletScript::instance = damageTable;

        GameObject* hud = engine->createObject("HUD");
        // Created before the bar, so that the bar comes last among the HUD's children.
        engine->createObject("CoinDisplay")->transform().setParent(&hud->transform(), false);
        barPanel = engine->createObject("BossHealthBar");
        barPanel->transform().setParent(&hud->transform(), false);
        barPanel->setActive(false);
        GameObject* fill = child(barPanel, "Fill");
        barFill = fill->addComponent<Image>();
        // The health text is added to the fill before the damage popup, which fixes their order as
        // first and second child.
        barText = child(fill, "Health")->addComponent<Text>();
        GameObject* popup = child(fill, "Damage");
        popupText = popup->addComponent<Text>();
        popup->setActive(false);
    }
    ~BossFixture() override { BulletScript::instance.reset(); }

    GameObject* child(GameObject* parent, const char* name) {
        GameObject* c = engine->createObject(name);
        c->transform().setParent(&parent->transform(), false);
        return c;
    }

    /// A boss standing at x = `at` on the ground, health `health`; its reward holds a text.
    BossEnemyBase* buildBoss(BossKind kind, int health = 40, float at = 6) {
        const bool orc = kind == BossKind::Orc || kind == BossKind::EasyOrc;
        bossRoot = engine->createObject(orc ? "BossBlue" : "BossRoot");
        bossRoot->transform().localPosition = {at, 0, 0};
        // Zone, body and reward are created in this order so that they become children 0, 1 and 2
        // of the root, the same layout as in the shipped prefabs.
        zone = child(bossRoot, "Zone");
        zone->tag = "BossHelper";
        const char* bodyName = kind == BossKind::Shooting ? "BossShooting" : orc ? "OrcEnemy" : "Boss";
        bossBody = child(bossRoot, bodyName);
        bossBody->tag = "Boss";
        bossBody->layer = 10;
        auto* rb = bossBody->addComponent<Rigidbody>();
        // Kinematic, so gravity and contacts do not move the boss and the positions in the tests
        // stay exact.
        rb->isKinematic = true;
        auto* box = bossBody->addComponent<BoxCollider>();
        // Two units high and shifted up by one, so the box runs from the feet at 0 to 2 and stands
        // on the ground.
        box->size = {1, 2};
        box->offset = {0, 1};
        bossAnim = bossBody->addComponent<Animator>();
        const char* controller = kind == BossKind::Shooting ? "anim/bosses/shooter.controller.json"
                                 : orc                      ? "anim/bosses/orc.controller.json"
                                                            : "anim/bosses/brute.controller.json";
        bossAnim->controller = AssetLoaders::get<AnimatorController>(controller);
        BossEnemyBase* b = nullptr;
        if (kind == BossKind::Melee) b = bossBody->addComponent<BossEnemy>();
        else if (kind == BossKind::Shooting) b = bossBody->addComponent<ShootingBossEnemy>();
        else {
            auto* o = bossBody->addComponent<Orcenemyboss>();
            o->EasyOne = kind == BossKind::EasyOrc;
            b = o;
        }
        // Filled in after the component is added but before the caller runs a frame. Tests that
        // need other numbers pass the health in or change the fields before then.
        b->Health = health;
        b->Damage = 1;
        b->Reward = 50;
        b->MoveSpeed = 2;
        b->AttackDelay = 1;
        b->ExperienceContained = 30;
        b->ScoreContained = 500;
        reward = child(bossRoot, "Reward");
        GameObject* pickup = child(reward, "Coins");
        pickup->addComponent<Rewarded>();
        child(pickup, "Label")->addComponent<TextMesh>();
        // Hidden from the beginning, as in the shipped prefabs, where the reward also waits
        // inactive.
        reward->setActive(false);
        // A second call overwrites these pointers without destroying the earlier boss, so a test
        // that loops has to remove the old one itself.
        boss = b;
        return b;
    }

    /// An arena around the boss: the zone at x = 2, gates at x = 1 and x = 11, cannons optional.
    BossCageTrigger* buildArena(bool cannons = true) {
        GameObject* cage = engine->createObject("CageTrigger");
        cage->transform().localPosition = {2, 0.5f, 0};
        auto* box = cage->addComponent<BoxCollider>();
        box->isTrigger = true;
        arena = cage->addComponent<BossCageTrigger>();
        for (int i = 0; i < 2; ++i) {
            GameObject* gate = engine->createObject(i == 0 ? "CageOne" : "CageTwo");
            // The first gate is the far one at x = 11 and the second the near one at x = 1, with
            // the boss at its default x = 6 midway between them.
            gate->transform().localPosition = {i == 0 ? 11.0f : 1.0f, 0, 0};
            GameObject* bars = child(gate, "Bars");
            auto* a = bars->addComponent<Animator>();
            a->controller = AssetLoaders::get<AnimatorController>("anim/bosses/gate.controller.json");
            // The gate starts open: its animator is off until the arena switches it on, and its
            // collider blocks nothing.
            a->setEnabled(false);
            bars->addComponent<BoxCollider>()->setEnabled(false);
            gates[i] = a;
            (i == 0 ? arena->CageOne : arena->CageTwo) = gate;
        }
        // Without cannons the arena's two cannon references are left as they were, and recordFires
        // must not be used.
        if (cannons)
            for (int i = 0; i < 2; ++i) {
                auto* a = engine->createObject(i == 0 ? "Cannon1" : "Cannon2")->addComponent<Animator>();
                a->controller = AssetLoaders::get<AnimatorController>("anim/bosses/cannon.controller.json");
                cannon[i] = a;
                (i == 0 ? arena->Cannon1 : arena->Cannon2) = a;
            }
        // Needs an earlier buildBoss; the arena is given the body, not the root.
        arena->Boss = bossBody;
        return arena;
    }

    /// A hero projectile at `at`; the bosses read its damage from the table.
    GameObject* projectile(glm::vec2 at) {
        GameObject* p = engine->createObject("FireBall");
        p->tag = "Bullet";
        p->layer = 11;
        p->transform().setPosition({at.x, at.y, 0});
        auto* rb = p->addComponent<Rigidbody>();
        // Without gravity it stays where it was placed until the test hands it to a boss.
        rb->useGravity = false;
        auto* c = p->addComponent<CircleCollider>();
        c->isTrigger = true;
        c->radius = 0.2f;
        return p;
    }

    // Lets a test pass the hero straight to a trigger handler; the player must already have a
    // collider, as the result is a reference.
    Collider& heroCollider() { return *player->getComponent<Collider>(); }

    BulletScript* damageTable = nullptr;
    GameObject* barPanel = nullptr;
    Image* barFill = nullptr;
    Text* barText = nullptr;
    Text* popupText = nullptr;
    GameObject* bossRoot = nullptr;
    GameObject* zone = nullptr;
    GameObject* bossBody = nullptr;
    GameObject* reward = nullptr;
    Animator* bossAnim = nullptr;
    BossEnemyBase* boss = nullptr;
    BossCageTrigger* arena = nullptr;
    // The animators sit on the "Bars" children, not on the gate objects. Index 0 belongs to
    // CageOne and index 1 to CageTwo.
    Animator* gates[2] = {nullptr, nullptr};
    Animator* cannon[2] = {nullptr, nullptr};
};
