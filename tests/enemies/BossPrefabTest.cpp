// The boss, arena and plant prefabs as shipped: they load without an error line and hold the
// layout the code addresses by index and name (zone, body, reward; hit box, bar, muzzle), with
// every reference inside them resolved.

#include "enemies/BossEnemy.h"
#include "enemies/BossHelper.h"
#include "enemies/EnemyBullet.h"
#include "enemies/Orcenemyboss.h"
#include "enemies/PlantEnemy.h"
#include "enemies/PlantEnemyHelper.h"
#include "economy/Rewarded.h"
#include "enemies/ShootingBossEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/TextMesh.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Loads the shipped prefabs as templates and inspects them without running a frame, so a wrong
// child order, name or reference shows up here and not in the middle of a fight. The constructor
// marks the log once the engine is up, and errors() gathers the error lines written since.
// Children are fetched by index through child() and parts by path through find, as the layout
// depends on both.
class BossPrefabs : public ::testing::Test {
protected:
    BossPrefabs() {
        Log::setEcho(false);
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
        // Comes after the engine is created, so lines written during its start are not blamed on a
        // prefab.
        Log::mark();
    }
    ~BossPrefabs() override {
        // The cached prefabs are dropped while the engine still exists, since it has to outlive
        // the objects loaded through it.
        Resources::clearCache();
        engine.reset();
        Log::setEcho(true);
    }
    // Gives null for a null parent or an index past the end, so nested calls can go down several
    // levels and a missing child ends in a failed check instead of a crash.
    static GameObject* child(GameObject* o, int i) {
        return o && o->transform().childCount() > i ? o->transform().getChild(i)->gameObject() : nullptr;
    }
    static std::string errors() {
        std::string out;
        // Only a line that begins with "error" counts; the word further along in a line is
        // ignored.
        for (const std::string& line : Log::linesSinceMark())
            if (line.rfind("error", 0) == 0) out += line + "\n";
        return out;
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(BossPrefabs, EachBossHasItsZoneBodyAndRewardWhereTheCodeLooks) {
    // What differs between the prefabs. Everything else checked in the loop is the same for all
    // four.
    struct Case {
        const char* prefab;
        const char* root;
        const char* body;
        const char* weapon; // the hit part's parent under ArmFront
        float rewardY;      // where the death puts the reward under the root: the body's feet are at 0
    };
    // Both orc prefabs have the root name "BossBlue", so the trace uses the prefab path to tell
    // them apart.
    for (Case c : {Case{"Bosses/Brute", "Brute", "Boss", "Club", 0}, Case{"Bosses/BlueOrc", "BossBlue", "OrcEnemy", "Axe", -0.88f},
                   Case{"Bosses/BlueOrcEasy", "BossBlue", "OrcEnemy", "Axe", -0.88f},
                   Case{"Bosses/Shaman", "Shaman", "BossShooting", "Staff", -0.11f}}) {
        SCOPED_TRACE(c.prefab);
        GameObject* root = Resources::load(c.prefab);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->name, c.root);
        GameObject* zone = child(root, 0);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->tag, "BossHelper");
        ASSERT_TRUE(zone->getComponent<BoxCollider>());
        EXPECT_TRUE(zone->getComponent<BoxCollider>()->isTrigger);
        GameObject* body = child(root, 1);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->name, c.body);
        EXPECT_EQ(body->tag, "Boss") << "its hits pierce the shield";
        auto* boss = body->getComponent<BossEnemyBase>();
        ASSERT_TRUE(boss);
        EXPECT_GT(boss->Health, 0);
        EXPECT_TRUE(body->getComponent<Animator>()->controller);
        // The component was fetched through its base class, so the reflected type name is what
        // shows which boss is really on the body.
        const std::string kind = boss->type()->name;
        EXPECT_EQ(kind, std::string(c.body) == "BossShooting" ? "ShootingBossEnemy"
                        : std::string(c.root) == "BossBlue"  ? "Orcenemyboss"
                                                             : "BossEnemy");
        // Only the shooting boss has a projectile and a target to aim at; for the other kinds the
        // cast gives null and the block is skipped.
        if (auto* shooter = dynamic_cast<ShootingBossEnemy*>(boss)) {
            ASSERT_TRUE(shooter->Bullet);
            EXPECT_TRUE(shooter->Bullet->getComponent<EnemyBullet>());
            EXPECT_TRUE(shooter->Target);
        }
        GameObject* reward = child(root, 2);
        ASSERT_TRUE(reward);
        EXPECT_FALSE(reward->activeSelf());
        ASSERT_TRUE(child(reward, 0) && child(reward, 0)->getComponent<Rewarded>());
        // The coin sack rests on the ground the boss stood on, where the hero can walk into it.
        EXPECT_NEAR(c.rewardY + child(reward, 0)->transform().localPosition.y, 0, 1e-4);
        EXPECT_TRUE(child(child(reward, 0), 0) && child(child(reward, 0), 0)->getComponent<TextMesh>());
        // The path names the weapon, so a renamed arm, weapon or hit part fails here.
        Transform* weapon = body->transform().find(std::string("ArmFront/") + c.weapon + "/HitPart");
        ASSERT_TRUE(weapon);
        auto* part = weapon->gameObject()->getComponent<BossHelper>();
        ASSERT_TRUE(part);
        // The reference must lead to the body in this same prefab, not merely be set.
        EXPECT_EQ(part->Boss.get(), body);
    }
    // Checked after the loop, so it covers the loading of all four prefabs.
    EXPECT_EQ(errors(), "");
}

TEST_F(BossPrefabs, ThePlantGateAndCannonHoldTheirParts) {
    GameObject* plant = Resources::load("Enemies/Plant");
    ASSERT_TRUE(plant);
    auto* enemy = child(plant, 0)->getComponent<PlantEnemy>();
    ASSERT_TRUE(enemy);
    EXPECT_EQ(child(plant, 1)->name, "EnemyCanvas");
    auto* box = child(plant, 2)->getComponent<PlantEnemyHelper>();
    ASSERT_TRUE(box);
    // The hit box is a sibling of the plant, not its child, so it can reach the plant only through
    // this reference.
    EXPECT_EQ(box->obj.get(), enemy);
    EXPECT_TRUE(box->Alive);
    EXPECT_FALSE(child(plant, 2)->getComponent<CapsuleCollider>()->enabled()) << "down until the hero comes";
    ASSERT_TRUE(enemy->Bullet);
    EXPECT_EQ(enemy->Bullet->tag, "PlantBullet");
    EXPECT_TRUE(enemy->Target);
    // A delay of zero would leave no pause between shots.
    EXPECT_GT(enemy->TimeDelay, 0);

    GameObject* gate = Resources::load("Bosses/CageGate");
    ASSERT_TRUE(gate);
    auto* bars = child(gate, 0)->getComponent<Animator>();
    ASSERT_TRUE(bars);
    EXPECT_FALSE(bars->enabled()) << "the arena switches the gate's controller on at entry";

    GameObject* cannon = Resources::load("Bosses/Cannon");
    ASSERT_TRUE(cannon);
    EXPECT_TRUE(cannon->getComponent<Animator>());
    // Looked up by name, so its place among the cannon's children does not matter.
    Transform* shooter = cannon->transform().find("Shooter");
    ASSERT_TRUE(shooter);
    EXPECT_FALSE(shooter->gameObject()->activeSelf()) << "each switch-on fires one ball";
    EXPECT_EQ(errors(), "");
}

} // namespace
