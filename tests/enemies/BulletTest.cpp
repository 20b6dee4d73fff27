// The enemy projectile: the homing boss shot, the cannon ball, hits and lifetime.

#include "BossFixture.h"
#include "enemies/EnemyBullet.h"
#include "enemies/EnemyObject.h"
#include "enemies/SmallEnemy.h"

namespace {

// Spawns enemy shots in the boss scene and checks how they move and what ends them. A shot's tag,
// its fields and the launch call made on it (bossBullet, flip or none) decide its path; the engine
// then runs for a frame or a set time and the position or the number of remaining shots is read.
// Hits are delivered by calling onTriggerEnter directly, with the shots kept away from the hero.
class Bullets : public BossFixture {
protected:
    // Kinematic and without gravity, so the shot moves only as its script tells it. No frame has
    // run when it is returned, so callers can still set fields before its first update.
    EnemyBullet* spawn(const char* tag, glm::vec2 at) {
        GameObject* b = engine->createObject("Shot");
        b->tag = tag;
        b->transform().setPosition({at.x, at.y, 0});
        auto* rb = b->addComponent<Rigidbody>();
        rb->useGravity = false;
        rb->isKinematic = true;
        b->addComponent<CircleCollider>()->isTrigger = true;
        auto* s = b->addComponent<EnemyBullet>();
        s->Damage = 1;
        return s;
    }
};

// While the hero is ahead, the shot homes on his x. Once level with him or past him it aims 100
// units further on: flipped flies right, so with the hero at 5 a shot at 2 aims at 5 but one at 5
// or 7 at 105; unflipped, 8 aims at 5 and 5 at -95.
TEST_F(Bullets, ABossShotTracksTheHeroAcrossThenFliesOnPast) {
    struct Case {
        bool flipped;
        float shotX;
        float homeX; // the homing point with the hero at x = 5
    };
    // The hero's collider is raised so that its middle stands 0.5 above its feet.
    player->getComponent<BoxCollider>()->offset = {0, 0.5f};
    for (Case c : {Case{true, 2, 5}, Case{true, 5, 105}, Case{true, 7, 105}, Case{false, 8, 5}, Case{false, 5, -95}}) {
        SCOPED_TRACE(testing::Message() << c.flipped << " " << c.shotX);
        // The previous pass left the hero in the air, and bossBullet takes the homing height from
        // where he stands: 0.05 + 0.5 = 0.55.
        player->transform().setPosition({5, 0.05f, 0});
        EnemyBullet* shot = spawn("Untagged", {c.shotX, 3});
        shot->Speed = 6;
        shot->bossBullet(c.flipped);
        EXPECT_TRUE(shot->BossBullet);
        EXPECT_NEAR(shot->TargetPos.y, 0.55f, 0.01f) << "aimed at the middle of the hero's body";
        // A jump does not lift the homing height (high enough not to meet the shot this frame).
        player->transform().setPosition({5, 8, 0});
        // A Ref turns false once its object is destroyed, so the check comes before the raw
        // pointer is used again.
        Ref<EnemyBullet> alive = shot;
        frames(1);
        ASSERT_TRUE(alive) << "the shot must still fly";
        EXPECT_NEAR(shot->pos.x, c.homeX, 1e-3);
        EXPECT_NEAR(shot->pos.y, 0.55f, 0.01f);
        const glm::vec3 at = shot->transform()->position();
        EXPECT_NEAR(glm::length(at - glm::vec3(c.shotX, 3, 0)), 0.1f, 1e-3) << "6 units/s for one frame";
        engine->destroyImmediate(shot->gameObject());
    }
}

// The 3 units take 0.5 s at 6 units/s, yet the ball goes on turning for the whole second: 90
// degrees/s for 1 s. Turning does not depend on having a target.
TEST_F(Bullets, ACannonBallSpinsOnItsWayToTheTargetAndInPlaceWithoutOne) {
    GameObject* target = engine->createObject("Target");
    target->transform().setPosition({3, 4, 0});
    for (bool aimed : {true, false}) {
        SCOPED_TRACE(aimed);
        EnemyBullet* ball = spawn("CannonBullet", {0, 4});
        ball->Speed = 6;
        ball->TurnSpeed = 90;
        if (aimed) ball->Target = target;
        seconds(1);
        EXPECT_NEAR(ball->transform()->position().x, aimed ? 3.0f : 0.0f, 1e-3) << "at most 6 units/s, and it stops there";
        EXPECT_NEAR(ball->transform()->localAngleZ(), 90, 2.0f);
        engine->destroyImmediate(ball->gameObject());
    }
}

// Three shots, three endings: the hero, the ground and the lifetime. The ground hit must cost no
// health.
TEST_F(Bullets, AHitOnTheHeroHurtsOnceAndGroundOrLifetimeEndsIt) {
    EnemyBullet* hit = spawn("PlantBullet", {20, 5});
    EnemyBullet* grounded = spawn("PlantBullet", {20, 5});
    EnemyBullet* expiring = spawn("PlantBullet", {20, 5});
    expiring->DestroyTime = 0.5f;
    frames(1);
    hit->onTriggerEnter(heroCollider());
    EXPECT_EQ(hero->HealthCount, 2);
    grounded->onTriggerEnter(*ground->getComponent<Collider>());
    EXPECT_EQ(hero->HealthCount, 2);
    frames(1);
    // Both hits are cleared within a frame; the one left is the shot with 0.5 s to live, which the
    // next wait outlasts.
    EXPECT_EQ(engine->findObjectsOfType<EnemyBullet>().size(), 1u);
    seconds(0.5f);
    EXPECT_TRUE(engine->findObjectsOfType<EnemyBullet>().empty());
}

TEST_F(Bullets, ASidewaysLaunchFollowsTheSideGiven) {
    for (bool right : {true, false}) {
        EnemyBullet* shot = spawn("PlantBullet", {20, 5});
        shot->Speed = 7;
        shot->flip(right);
        // Read with no frame in between: flip sets the velocity itself.
        EXPECT_EQ(shot->getComponent<Rigidbody>()->velocity().x, right ? 7.0f : -7.0f);
        engine->destroyImmediate(shot->gameObject());
    }
}

TEST_F(Bullets, TheDinosaurShotPointFiresOnEachEnablingButSkipsOneWhenTold) {
    // Kept in the template store, so the shot counts below never include it.
    GameObject* spit = engine->createObject("Spit", &engine->templateStore());
    spit->tag = "PlantBullet";
    spit->addComponent<Rigidbody>()->useGravity = false;
    spit->addComponent<EnemyBullet>()->Speed = 5;
    for (bool dinosaur : {true, false}) {
        SCOPED_TRACE(dinosaur);
        GameObject* dinoBody = engine->createObject("Enemy");
        dinoBody->transform().localPosition = {20, 5, 0};
        SmallEnemy* dino = dinosaur ? dinoBody->addComponent<SmallEnemy>() : nullptr;
        GameObject* point = child(dinoBody, "BulletLocationDiano");
        // Switched off before EnemyObject is added, so that adding it is not an enabling and each
        // pulse below is exactly one.
        point->setActive(false);
        point->addComponent<EnemyObject>()->DianoBullet = spit;
        frames(1);
        auto shots = [&] { return engine->findObjectsOfType<EnemyBullet>(); };
        auto pulse = [&] {
            point->setActive(true);
            point->setActive(false);
        };
        if (dino) dino->Fliped = true;
        pulse();
        ASSERT_EQ(shots().size(), dinosaur ? 1u : 0u);
        // Without a SmallEnemy on the parent nothing fires, and dino is null for the checks below.
        if (!dinosaur) break;
        EXPECT_GT(shots()[0]->getComponent<Rigidbody>()->velocity().x, 0) << "towards the side it faces";
        // The next enabling uses up this 1 instead of firing, and the one after fires again.
        dino->shootNumber = 1;
        pulse();
        EXPECT_EQ(shots().size(), 1u) << "one enabling skipped";
        EXPECT_EQ(dino->shootNumber, 0);
        pulse();
        EXPECT_EQ(shots().size(), 2u);
        // Both shots were fired with no time passing between them, so they expire together.
        seconds(1.55f);
        EXPECT_TRUE(shots().empty()) << "dinosaur shots live 1.5 s";
        engine->destroyImmediate(dinoBody);
    }
}

} // namespace
