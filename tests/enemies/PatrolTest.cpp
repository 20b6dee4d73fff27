// The way-point mover (walkers, the floating bonus bar, carrying platforms) and the chaser.

#include "EnemyFixture.h"

#include <algorithm>
#include "enemies/PatrollingEnemy.h"
#include "enemies/triggeredEnemy.h"
#include "enemies/MovingPlatformScript.h"

namespace {

class Patrol : public EnemyFixture {
protected:
    GameObject* point(GameObject* parent, const char* name, glm::vec2 at) {
        GameObject* p = engine->createObject(name);
        p->transform().setParent(&parent->transform(), false);
        p->transform().localPosition = {at.x, at.y, 0};
        return p;
    }
    /// A mover on a child of `root`, with way points (also children of the root) at `points`.
    PatrollingEnemy* mover(GameObject* root, const char* tag, std::initializer_list<glm::vec2> points, float speed) {
        GameObject* o = engine->createObject("Mover");
        o->tag = tag;
        o->transform().setParent(&root->transform(), false);
        auto* p = o->addComponent<PatrollingEnemy>();
        int i = 0;
        for (glm::vec2 at : points) p->patrol.push_back(Ref<GameObject>(point(root, i++ == 0 ? "A" : "B", at)));
        p->moveSpeed = speed;
        return p;
    }
    float xOf(const Component* c) const { return c->transform()->position().x; }
};

TEST_F(Patrol, AWalkerLoopsThroughItsWayPointsTurningAtEach) {
    GameObject* root = engine->createObject("Walker");
    root->transform().localPosition = {10, 0, 0};
    PatrollingEnemy* p = mover(root, "Untagged", {{2, 0}, {-2, 0}}, 2);
    Transform& t = *p->transform();
    frames(1);
    EXPECT_LT(t.localScale.x, 0); // turned once to face way point 0
    seconds(0.5f);
    EXPECT_NEAR(xOf(p), 11, 0.05f);
    seconds(0.55f); // reaches A (x 12), turns
    EXPECT_GT(t.localScale.x, 0);
    EXPECT_EQ(p->Currentpoint, 1);
    seconds(2.0f);
    EXPECT_NEAR(xOf(p), 8.1f, 0.1f);
    seconds(0.1f); // reaches B (x 8), turns; the next frame starts over at A
    EXPECT_LT(t.localScale.x, 0);
    seconds(0.5f);
    EXPECT_EQ(p->Currentpoint, 0);
    EXPECT_GT(xOf(p), 8.5f);
}

TEST_F(Patrol, NotFlipKeepsTheArtTheWayItIs) {
    GameObject* root = engine->createObject("Spider");
    PatrollingEnemy* p = mover(root, "Untagged", {{0, 2}, {0, 0}}, 4);
    p->NotFlip = true;
    seconds(0.75f);
    EXPECT_GT(p->transform()->localScale.x, 0);
    EXPECT_EQ(p->Currentpoint, 1);
}

TEST_F(Patrol, AFloatingBonusBarTravelsOnceThenStopsReleasesTheHeroAndDropsItsSensor) {
    GameObject* root = engine->createObject("BonusBars");
    PatrollingEnemy* bar = mover(root, "FloatingBarBonus", {{0, 0}, {3, 0}}, 3);
    bar->DropDown = true;
    GameObject* top = point(bar->gameObject(), "Top", {0, 0.2f});
    GameObject* sensor = point(bar->gameObject(), "Sensor", {0, 0.4f});
    (void)top;
    // The hero rides the bar as its sensor had it do.
    auto* ride = sensor->addComponent<MovingPlatformScript>();
    ride->Player = player;
    body->isKinematic = true;
    player->transform().setParent(bar->transform(), true);
    frames(1);
    EXPECT_GT(bar->transform()->localScale.x, 0); // a bonus bar is never turned at the start
    seconds(1.1f);
    EXPECT_NEAR(xOf(bar), 3, 1e-4f);
    EXPECT_EQ(bar->moveSpeed, 0);
    EXPECT_FALSE(sensor->activeSelf());
    EXPECT_EQ(player->transform().parent(), nullptr); // let go at the end
    EXPECT_TRUE(ride->NoStickAgain);
    seconds(1.0f);
    EXPECT_NEAR(xOf(bar), 3, 1e-4f);
}

TEST_F(Patrol, AMovingBarCarriesItsFollowerAlong) {
    GameObject* root = engine->createObject("Platform");
    PatrollingEnemy* bar = mover(root, "Untagged", {{2, 0}, {0, 0}}, 2);
    bar->MovingBar = true;
    bar->NotFlip = true;
    GameObject* follower = point(root, "ColliderBar", {0, 0}); // the parent's last child
    seconds(0.5f);
    EXPECT_EQ(bar->ColliderBar.get(), follower);
    EXPECT_EQ(follower->transform().localPosition, bar->transform()->localPosition);
    EXPECT_GT(follower->transform().localPosition.x, 0.5f);
}

TEST_F(Patrol, AStaticCarrierTakesTheHeroAlongWhileItIsInsideItsZone) {
    GameObject* root = engine->createObject("Lift");
    PatrollingEnemy* lift = mover(root, "Static", {{0, 0}, {0, 0}}, 0);
    auto* zone = lift->gameObject()->addComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = {2, 2};
    auto* rb = lift->gameObject()->addComponent<Rigidbody>();
    rb->isKinematic = true;
    frames(3);
    EXPECT_EQ(player->transform().parent(), lift->transform());
    player->transform().setPosition({6, 0.5f, 0});
    frames(3);
    EXPECT_EQ(player->transform().parent(), nullptr);
}

TEST_F(Patrol, TheChaserClosesInFromTenUnitsAndStopsFiveShort) {
    GameObject* o = engine->createObject("Chaser");
    o->transform().localPosition = {12, 0.5f, 0};
    auto* chaser = o->addComponent<triggeredEnemy>();
    chaser->Player = &player->transform();
    seconds(0.5f);
    EXPECT_FLOAT_EQ(o->transform().position().x, 12); // out of reach: still
    o->transform().setPosition({9.5f, 0.5f, 0});
    seconds(0.5f);
    EXPECT_NEAR(o->transform().position().x, 7.5f, 0.1f); // 4 units/s towards the hero
    EXPECT_GT(o->transform().localScale.x, 0);             // facing left, as the art is drawn
    seconds(1.5f);
    const float gap = o->transform().position().x - player->transform().position().x;
    EXPECT_GE(gap, 4.9f);
    EXPECT_LT(gap, 5.1f);
    player->transform().setPosition({o->transform().position().x + 3, 0.5f, 0}); // the hero jumps past it
    frames(1);
    EXPECT_LT(o->transform().localScale.x, 0);
}

} // namespace

// A chaser placed in a level has no way to point at the hero: it takes the scene's "Player". One
// that physics holds on the ground runs along it and does not rise after a jumping hero.
TEST_F(Patrol, AChaserOnTheGroundFindsTheHeroAndKeepsToTheGroundWhileHeJumps) {
    GameObject* o = engine->createObject("Chaser");
    o->transform().localPosition = {8, 0.3f, 0};
    auto* rb = o->addComponent<Rigidbody>();
    rb->freezeRotation = true;
    o->addComponent<BoxCollider>()->size = {0.6f, 0.6f};
    auto* chaser = o->addComponent<triggeredEnemy>();
    chaser->MinDist = 1;
    seconds(0.5f);
    ASSERT_EQ(chaser->Player.get(), &player->transform());
    const float startX = o->transform().position().x;
    EXPECT_LT(startX, 8 - 1.5f); // closing in along the ground
    const float groundY = o->transform().position().y;
    EXPECT_NEAR(groundY, 0.3f, 0.03f); // resting on the ground
    player->transform().setPosition({player->transform().position().x, 3, 0}); // the hero high up
    float highest = groundY;
    for (int i = 0; i < 12; ++i) {
        frames(1);
        highest = std::max(highest, o->transform().position().y);
    }
    EXPECT_LT(highest - groundY, 0.01f); // no hop after him
    EXPECT_LT(o->transform().position().x, startX - 0.5f);
}
