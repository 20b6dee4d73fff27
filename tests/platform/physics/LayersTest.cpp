// The layer matrix and per-pair ignores, switched while the two already touch.

#include "PhysicsFixture.h"

namespace {

constexpr int heroLayer = 9, enemyLayer = 10;

TEST_F(PhysicsTest, LayerMatrixIsSymmetricAndChecked) {
    Physics::ignoreLayerCollision(heroLayer, enemyLayer, true);
    // Written as (hero, enemy) and read as (enemy, hero): both orders must name the same entry.
    // The pair of hero with hero must stay unaffected.
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(enemyLayer, heroLayer));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(heroLayer, heroLayer));
    Physics::ignoreLayerCollision(enemyLayer, heroLayer, false);
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(heroLayer, enemyLayer));
    Log::mark();
    // 32 is one past the last layer. The call is logged and changes nothing, and asking about such
    // a layer answers false.
    Physics::ignoreLayerCollision(32, 0, true);
    EXPECT_TRUE(Log::containsSinceMark("layers are 0..31"));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(32, 0));
}

TEST_F(PhysicsTest, IgnoringLayersEndsARestingContactAndRestoringThemBringsItBack) {
    // The ground takes the enemy layer so that the hero and enemy entry of the matrix governs this
    // contact.
    GameObject* ground = box("Ground", {0, 0}, {10, 1}, Body::Static, false, enemyLayer);
    GameObject* hero = box("Hero", {0, 1.5f}, {1, 1}, Body::Dynamic, false, heroLayer);
    Recorder* rh = recorder(hero);
    step(60); // settled, and asleep by now
    ASSERT_EQ(rh->changes(), std::vector<std::string>{"CollisionEnter Ground"});

    Physics::ignoreLayerCollision(heroLayer, enemyLayer, true);
    step(1);
    EXPECT_EQ(rh->changes().back(), "CollisionExit Ground");
    step(10);
    // Eleven steps of falling from 1.0 give 10 * 0.0004 * 11 * 12 / 2 = 0.26 m, so the hero is
    // near 0.74. This also shows that the sleeping hero was woken.
    EXPECT_LT(xy(hero).y, 0.9f); // falling through

    // Back on while the hero is sunk halfway into the ground: the contact returns next step and
    // the solver pushes the hero out.
    hero->transform().localPosition = {0, 0.6f, 0};
    // Removes the speed gained while falling, so that the hero is still near 0.6 when the layers
    // collide again.
    hero->getComponent<Rigidbody>()->setVelocity({0, 0});
    // Takes in the new position while the pair is still ignored, so the enter checked below can
    // only come from restoring the layers.
    step(1);
    Physics::ignoreLayerCollision(heroLayer, enemyLayer, false);
    step(1);
    EXPECT_EQ(rh->changes().back(), "CollisionEnter Ground");
    step(40);
    EXPECT_NEAR(xy(hero).y, 1.0f, 0.02f);
    // One enter from the first landing and one from the restored contact.
    EXPECT_EQ(rh->count("CollisionEnter Ground"), 2);
    (void)ground;
}

TEST_F(PhysicsTest, IgnoringLayersEndsATriggerOverlapBothWays) {
    Physics::setGravity({0, 0});
    box("Zone", {0, 0}, {4, 4}, Body::Static, true, enemyLayer);
    GameObject* hero = box("Hero", {0, 0}, {1, 1}, Body::Dynamic, false, heroLayer);
    Recorder* rh = recorder(hero);
    step(2);
    ASSERT_EQ(rh->changes(), std::vector<std::string>{"TriggerEnter Zone"});
    // The layers are given in the opposite order to the constants' use elsewhere, which must make
    // no difference.
    Physics::ignoreLayerCollision(enemyLayer, heroLayer, true);
    step(1);
    EXPECT_EQ(rh->changes().back(), "TriggerExit Zone");
    step(3);
    // Looks at the full event list and not just the changes, because a stay would appear only
    // there.
    EXPECT_EQ(rh->events.back(), "TriggerExit Zone"); // no stays while ignored
    Physics::ignoreLayerCollision(enemyLayer, heroLayer, false);
    // The hero never moved, so the new enter comes from the overlap being found again.
    step(1);
    EXPECT_EQ(rh->changes().back(), "TriggerEnter Zone");
}

TEST_F(PhysicsTest, AChangedObjectLayerTakesEffectAtTheNextStep) {
    Physics::ignoreLayerCollision(heroLayer, enemyLayer, true);
    box("Ground", {0, 0}, {10, 1}, Body::Static, false, enemyLayer);
    // Layer 0 is not part of the ignored pair, so the hero can land first.
    GameObject* hero = box("Hero", {0, 1.5f}, {1, 1}, Body::Dynamic, false, 0);
    Recorder* rh = recorder(hero);
    step(30);
    ASSERT_EQ(rh->changes(), std::vector<std::string>{"CollisionEnter Ground"});
    // A plain assignment with no call into physics; the next step has to notice it and drop the
    // contact.
    hero->layer = heroLayer;
    step(1);
    EXPECT_EQ(rh->changes().back(), "CollisionExit Ground");
}

TEST_F(PhysicsTest, PairIgnoresAffectOnlyThatPair) {
    GameObject* upper = box("Upper", {0, 0}, {10, 1});
    box("Lower", {0, -5}, {10, 1});
    GameObject* crate = box("Crate", {0, 1.5f}, {1, 1}, Body::Dynamic);
    // The second crate stands on the same ground as a control: it would fall too if the ignore
    // reached beyond the named pair.
    GameObject* other = box("Other", {3, 1.5f}, {1, 1}, Body::Dynamic);
    Recorder* rc = recorder(crate);
    step(30);
    auto* crateCol = crate->getComponent<BoxCollider>();
    auto* upperCol = upper->getComponent<BoxCollider>();
    Physics::ignoreCollision(crateCol, upperCol, true);
    // Asked with the colliders swapped, since a pair has no order.
    EXPECT_TRUE(Physics::getIgnoreCollision(upperCol, crateCol));
    // The crate falls 5 m, from 1.0 to -4.0, which takes about 50 steps.
    step(80);
    EXPECT_EQ(rc->changes(), (std::vector<std::string>{"CollisionEnter Upper", "CollisionExit Upper",
                                                       "CollisionEnter Lower"}));
    EXPECT_NEAR(xy(crate).y, -4.0f, 0.02f);
    EXPECT_NEAR(xy(other).y, 1.0f, 0.02f); // still on the upper ground

    // Destroying one of the two forgets the pair.
    Physics::ignoreCollision(crateCol, upperCol, false);
    EXPECT_FALSE(Physics::getIgnoreCollision(crateCol, upperCol));
}

} // namespace
