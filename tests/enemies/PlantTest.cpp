// The enemy plant: rising, facing and the shot rhythm, the shot that survives or is cancelled
// by the sinking, and its hit box with and without Alive.

#include "BossFixture.h"
#include "enemies/EnemyBullet.h"
#include "enemies/PlantEnemy.h"
#include "enemies/PlantEnemyHelper.h"
#include "platform/physics/CapsuleCollider.h"

namespace {

// Builds an enemy plant by hand and plays its trigger notices to it, so that timing, facing and
// damage can be checked without moving the hero through a real zone. The constructor wires
// template shot, body, hit box and muzzle together; the tests then call the plant's or the
// helper's handlers and let frames pass. Entry raises the plant and turns its capsule on, stay
// turns it and starts wind-ups, and exit begins a sinking that a shot can call off. Hits go to the
// helper on the hit box, which reaches the plant through `obj`.
class Plant : public BossFixture {
protected:
    Plant() {
        // Kept in the template store, the seed is not found by `shots()`, so the count starts at 0
        // although the seed carries an `EnemyBullet`.
        seed = engine->createObject("Seed", &engine->templateStore());
        seed->tag = "PlantBullet";
        seed->addComponent<Rigidbody>()->useGravity = false;
        seed->addComponent<EnemyBullet>()->DestroyTime = 10;

        root = engine->createObject("Plant");
        root->transform().localPosition = {2, 0, 0};
        body = child(root, "PlantBody");
        body->transform().localPosition = {0.4f, 0, 0};
        body->addComponent<Rigidbody>()->isKinematic = true;
        auto* a = body->addComponent<Animator>();
        a->controller = AssetLoaders::get<AnimatorController>("anim/bosses/plant.controller.json");
        plant = body->addComponent<PlantEnemy>();
        plant->TimeDelay = 0.5f;
        plant->Bullet = seed;
        plant->ExperienceContained = 10;
        plant->ScoreContained = 150;
        GameObject* bar = child(root, "EnemyCanvas");
        child(child(bar, "Back"), "Fill")->addComponent<Image>();
        bar->transform().getChild(0)->gameObject()->addComponent<Image>();
        box = child(root, "HitBox");
        box->layer = 10;
        capsule = box->addComponent<CapsuleCollider>();
        // Starts off so that the rising test can see the entry switch it on.
        capsule->setEnabled(false);
        helper = box->addComponent<PlantEnemyHelper>();
        helper->Alive = true;
        helper->obj = plant;
        muzzle = child(root, "Muzzle");
        // This offset and the body's 0.4 are the left-facing layout, the exact values the plant
        // must restore when it turns back.
        muzzle->transform().localPosition = {-0.91f, 0.3f, 0};
        plant->Target = muzzle;
        player->transform().setPosition({-1, 0.05f, 0});
        frames(2);
    }

    /// Runs `s` seconds with the hero inside (the stay notice every frame) or outside the range.
    void run(float s, bool inside) {
        // Adding 0.5 rounds to the nearest whole frame; plain truncation could lose one when the
        // division lands just under an integer.
        for (int i = 0, n = int(s / frame + 0.5f); i < n; ++i) {
            if (inside) plant->onTriggerStay(heroCollider());
            frames(1);
        }
    }
    Collider* otherCollider() {
        // Made on first use and then shared, so repeated calls add no further objects.
        if (!leaf) {
            leaf = engine->createObject("Leaf");
            leaf->addComponent<BoxCollider>()->isTrigger = true;
        }
        return leaf->getComponent<Collider>();
    }
    int shots() const { return int(engine->findObjectsOfType<EnemyBullet>().size()); }

    GameObject* seed = nullptr;
    GameObject* leaf = nullptr;
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* box = nullptr;
    GameObject* muzzle = nullptr;
    PlantEnemy* plant = nullptr;
    PlantEnemyHelper* helper = nullptr;
    CapsuleCollider* capsule = nullptr;
};

// Each check sits 0.1 s to either side of an expected shot, which leaves room for frame rounding:
// the first is due at 0.5 s and looked for at 0.4 and 0.6, the second at 0.5 + 2 + 0.5 = 3.0 s and
// looked for at 2.9 and 3.1.
TEST_F(Plant, RisesOnEntryAndSpitsEveryWindUpPlusReload) {
    plant->onTriggerEnter(heroCollider());
    EXPECT_TRUE(plant->triggered);
    EXPECT_TRUE(capsule->enabled());
    EXPECT_EQ(body->getComponent<Animator>()->currentState(), "PlantNew");
    run(0.4f, true);
    EXPECT_EQ(shots(), 0);
    run(0.2f, true);
    ASSERT_EQ(shots(), 1) << "a ready plant winds up at once: 0.5 s";
    EXPECT_LT(engine->findObjectOfType<EnemyBullet>()->getComponent<Rigidbody>()->velocity().x, 0)
        << "it spits along its facing, to the left";
    run(2.3f, true);
    EXPECT_EQ(shots(), 1);
    run(0.2f, true);
    EXPECT_EQ(shots(), 2) << "then one every 2 s of reload plus 0.5 s of wind-up";
}

TEST_F(Plant, TurnsToAHeroOnItsRightAndBack) {
    player->transform().setPosition({5, 0.05f, 0});
    // The leaf's stay is enough to turn the plant, since the side comes from the hero's position
    // (5 against the body's 2.4) and not from the collider passed in.
    plant->onTriggerStay(*otherCollider());
    EXPECT_TRUE(plant->flipped);
    EXPECT_LT(body->transform().localScale.x, 0);
    EXPECT_NEAR(body->transform().localPosition.x, 0.97f, 1e-5);
    EXPECT_EQ(muzzle->transform().localPosition, glm::vec3(1.13f, -0.13f, 0));
    player->transform().setPosition({-5, 0.05f, 0});
    plant->onTriggerStay(*otherCollider());
    EXPECT_FALSE(plant->flipped);
    EXPECT_GT(body->transform().localScale.x, 0);
    EXPECT_NEAR(body->transform().localPosition.x, 0.4f, 1e-5);
    EXPECT_EQ(muzzle->transform().localPosition, glm::vec3(-0.91f, 0.3f, 0));
    EXPECT_EQ(shots(), 0) << "a collider that is not the hero turns it but sets off no shot";
}

TEST_F(Plant, AHeroLeavingDuringTheWindUpGetsTheShotOnlyIfItBeatsTheSinking) {
    struct Case {
        float windUp;
        bool shotComes;
    };
    // The exit at 0.1 s puts the sinking at 2.1 s. A 0.5 s wind-up fires before that and calls it
    // off; a 3 s one would fire at 3.0 s, too late. Both moments lie within the 3.6 s run.
    for (Case c : {Case{0.5f, true}, Case{3.0f, false}}) {
        SCOPED_TRACE(c.windUp);
        plant->TimeDelay = c.windUp;
        plant->onTriggerEnter(heroCollider());
        run(0.1f, true); // the wind-up starts with the first stay
        plant->onTriggerExit(heroCollider()); // sinks 2 s later
        run(3.5f, false);
        Animator* a = body->getComponent<Animator>();
        EXPECT_EQ(shots(), c.shotComes ? 1 : 0);
        // A shot ends the pending sinking, so the plant stays up; otherwise it is down.
        EXPECT_EQ(a->getBool("Down"), !c.shotComes);
        EXPECT_EQ(capsule->enabled(), c.shotComes);
        // Clears the fired shots at once, or the next case would count them as its own.
        for (EnemyBullet* b : engine->findObjectsOfType<EnemyBullet>()) engine->destroyImmediate(b->gameObject());
        if (!c.shotComes) {
            plant->onTriggerEnter(heroCollider());
            run(1.9f, true);
            EXPECT_EQ(shots(), 0) << "the next entry starts with a full reload";
            EXPECT_FALSE(plant->ShootReady);
            // No stay notices here: the reload ends at 2.0 s, and a stay after that could start a
            // wind-up and use up the readiness checked next.
            run(0.2f, false);
            EXPECT_TRUE(plant->ShootReady);
        }
        // Lets the 2 s sinking finish and sets the plant ready by hand, so the next case winds up
        // on its first stay instead of reloading.
        plant->onTriggerExit(heroCollider());
        run(2.2f, false);
        plant->ShootReady = true;
    }
}

TEST_F(Plant, AHitBoxWithAliveClearNeitherHurtsNorDies) {
    // The clear case must come first, because the other one destroys the plant's root and ends the
    // test.
    for (bool alive : {false, true}) {
        SCOPED_TRACE(alive);
        hero->HealthCount = 3;
        MovementPlayer::Score = 0;
        helper->Alive = alive;
        helper->Health = helper->TotalHealth = 30;
        Collision touch;
        touch.gameObject = player;
        helper->onCollisionEnter(touch);
        EXPECT_EQ(hero->HealthCount, alive ? 2 : 3);
        // Each projectile takes 18.9, so health goes 30, 11.1, -7.8 and the second one kills.
        // Health falls the same way with `Alive` clear, but then no score is paid.
        helper->onTriggerEnter(*projectile({2.4f, 0.5f})->getComponent<Collider>());
        EXPECT_NEAR(helper->Health, 30 - 18.9f, 1e-4);
        helper->onTriggerEnter(*projectile({2.4f, 0.5f})->getComponent<Collider>());
        EXPECT_LT(helper->Health, 0);
        EXPECT_EQ(helper->Alive, false);
        EXPECT_EQ(MovementPlayer::Score, alive ? 150 : 0);
        seconds(0.3f);
        if (alive) {
            EXPECT_EQ(GameObject::Find("Plant"), nullptr) << "the root goes DieTime after the death";
            return;
        }
        EXPECT_NE(GameObject::Find("Plant"), nullptr);
        EXPECT_TRUE(engine->findObjectsOfType<CircleCollider>().empty()) << "projectiles are used up all the same";
        // Layer ignores belong to `Physics` and not to an object, so the pair with the hit box's
        // layer 10 is reset before the next pass.
        Physics::ignoreLayerCollision(9, 10, false);
    }
}

} // namespace
