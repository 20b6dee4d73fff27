// Walking, facing, jumping, landing, the blocking zones and the camera's zoom request.

#include "MovementFixture.h"
#include "hero/LeftCollider.h"
#include "hero/RightCollider.h"

#include <string>
#include <vector>

namespace {

class Movement : public MovementFixture {};

TEST_F(Movement, MoveTogglesAndStops) {
    // Presses are applied in order to one hero, and the flags are compared only after the last.
    // Facing outlasts movement: {3, 3} ends with both directions off but the hero still turned
    // round.
    struct Case {
        std::vector<int> moves;
        bool forward, back, flipped;
    };
    const Case cases[] = {
        {{1}, true, false, false},
        {{1, 1}, false, false, false}, // a second press toggles off
        {{1, 2}, false, false, false},
        {{3}, false, true, true},      // walking back turns the hero round
        {{3, 3}, false, false, true},
        {{3, 4, 1}, true, false, false}, // forward turns it back
        {{1, 3}, true, true, true},    // both held: they cancel out
        {{5, 0}, false, false, false}, // unknown codes do nothing
    };
    for (const Case& c : cases) {
        // The rows share a hero, so each starts from a neutral state. The flags are written
        // directly because move() toggles, and flip() is called only when needed because it
        // toggles as well.
        hero->forward = hero->back = false;
        if (hero->flipped) hero->flip();
        for (int m : c.moves) hero->move(m);
        std::string label = "moves";
        for (int m : c.moves) label += " " + std::to_string(m);
        EXPECT_EQ(hero->forward, c.forward) << label;
        EXPECT_EQ(hero->back, c.back) << label;
        EXPECT_EQ(hero->flipped, c.flipped) << label;
    }
}

TEST_F(Movement, ButtonsAndJumpDoNothingWithoutHealth) {
    hero->HealthCount = 0;
    hero->alive = false; // no death sequence in this test
    hero->move(1);
    // No frame runs between these calls and the checks, so the flags show what the two methods did
    // by themselves, without physics or a landing having a part in it.
    hero->jumping();
    EXPECT_FALSE(hero->forward);
    EXPECT_FALSE(hero->jump);
}

TEST_F(Movement, WalksAtMovementSpeedUntilStoppedAndABlockHoldsXButNotThePose) {
    float start = x();
    hero->move(1);
    seconds(1);
    // One second at speed 4 covers 4 units. A frame is worth about 0.067, so the tolerance allows
    // for roughly two frames of delay at the start.
    EXPECT_NEAR(x() - start, 4.0f, 0.15f);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 1);
    // Set by hand instead of through a trigger zone. The forward press is still held, which is why
    // the animator keeps a speed of 1 while x stands still.
    hero->collidedLeft = true;
    float blocked = x();
    seconds(0.5f);
    EXPECT_FLOAT_EQ(x(), blocked);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 1);
    hero->collidedLeft = false;
    // The stop comes before any frame runs with the block lifted, so the hero cannot creep forward
    // before x is sampled.
    hero->move(2);
    float stopped = x();
    seconds(0.3f);
    EXPECT_FLOAT_EQ(x(), stopped);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 0);
}

TEST_F(Movement, NoSecondJumpUntilLanding) {
    ASSERT_FALSE(hero->jump);
    hero->jumping();
    EXPECT_TRUE(hero->jump);
    EXPECT_TRUE(animator->getBool("Jump"));
    // Sampled before the first airborne frame, so the peak is measured from the resting height.
    const float ground0 = y();
    frames(10);
    // After 10 frames the speed is about 11.5 - 30 * 10 / 60 = 6.5, still upwards. Three more
    // frames bring it near 5, whereas a second take-off would put it near 10 and fail the check.
    float vy = body->velocity().y;
    hero->jumping(); // in the air
    frames(3);
    EXPECT_LT(body->velocity().y, vy);
    float peak = 0;
    // The cap of 120 frames makes a hero who never lands fail the test instead of hanging it. The
    // loop starts 13 frames into the flight, ahead of the apex at about frame 23, so the peak is
    // not missed.
    for (int i = 0; i < 120 && hero->jump; ++i) {
        frames(1);
        peak = std::max(peak, y() - ground0);
    }
    EXPECT_FALSE(hero->jump);
    EXPECT_FALSE(animator->getBool("Jump"));
    EXPECT_NEAR(peak, 11.5f * 11.5f / 60, 0.3f); // v²/2g with g 30
    hero->jumping();
    EXPECT_TRUE(hero->jump);
}

TEST_F(Movement, WalkingOffALedgeMakesTheHeroAirborne) {
    ground->transform().localPosition = {-19.5f, -0.5f, 0}; // the ground ends at x 0.5
    hero->move(1);
    // At speed 4 this is enough for about 2.4 units, well beyond the edge, so the hero is already
    // falling when the jump is tried.
    seconds(0.6f);
    EXPECT_TRUE(hero->jump);
    float vy = body->velocity().y;
    hero->jumping();
    frames(3);
    EXPECT_LE(body->velocity().y, vy); // no take-off in the air
}

TEST_F(Movement, MirroringTwiceRestoresHeroAndIcon) {
    Transform& icon = *player->transform().getChild(0)->getChild(2);
    hero->flip();
    // A child inherits its parent's mirroring. lossyScale combines the scales along the parent
    // chain, so a positive value under a mirrored hero means the icon was mirrored back: -1 * -1 =
    // 1.
    EXPECT_LT(player->transform().localScale.x, 0);
    EXPECT_GT(icon.lossyScale().x, 0); // kept readable
    hero->flip();
    EXPECT_FALSE(hero->flipped);
    EXPECT_FLOAT_EQ(player->transform().localScale.x, 1);
    EXPECT_FLOAT_EQ(icon.localScale.x, 1);
}

TEST_F(Movement, BlockingZonesAndTheirExceptions) {
    // Makes a trigger spanning x 2.5 to 3.5, clear of a hero at x 0. The caller has to destroy it.
    auto zone = [&](const char* name, bool left) {
        GameObject* z = engine->createObject(name);
        z->transform().localPosition = {3, 0.5f, 0};
        auto* box = z->addComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {1, 2};
        if (left) z->addComponent<LeftCollider>();
        else z->addComponent<RightCollider>();
        return z;
    };
    struct Case {
        const char* name;
        bool left, blocks;
    };
    // The object's name decides whether a zone blocks: the left component lets "EndBlock" through
    // and the right one "StartBlock", while "Block" stops the hero on either side.
    for (Case c : {Case{"Block", true, true}, Case{"EndBlock", true, false}, Case{"Block", false, true},
                   Case{"StartBlock", false, false}}) {
        // The hero is moved away before the zone exists, so the later jump to x 3 is a genuine
        // entry.
        player->transform().setPosition({0, 0.05f, 0});
        hero->collidedLeft = hero->collidedRight = false;
        GameObject* z = zone(c.name, c.left);
        player->transform().setPosition({3, 0.05f, 0});
        frames(3);
        EXPECT_EQ(c.left ? hero->collidedLeft : hero->collidedRight, c.blocks) << c.name;
        player->transform().setPosition({0, 0.05f, 0});
        frames(3);
        EXPECT_FALSE(c.left ? hero->collidedLeft : hero->collidedRight) << c.name << " after leaving";
        // Removed at once because the next row puts its zone in the same place, and an overlap
        // would blur which one set the flag.
        engine->destroyImmediate(z);
    }
}

TEST_F(Movement, ALeftBlockDestroyedWithTheHeroInsideReleasesIt) {
    GameObject* z = engine->createObject("Block");
    auto* box = z->addComponent<BoxCollider>();
    box->isTrigger = true;
    // The zone is placed over the hero, who never walks out of it. Only its removal can therefore
    // account for the flag being cleared.
    z->transform().localPosition = {0, 0.5f, 0};
    z->addComponent<LeftCollider>();
    frames(3);
    ASSERT_TRUE(hero->collidedLeft);
    Destroy(z);
    frames(1);
    EXPECT_FALSE(hero->collidedLeft);
}

TEST_F(Movement, ZoomRequestCancelsARunningTransitionFirst) {
    // Rows build on each other: Zoom carries over from one to the next, while StartZooming is
    // overwritten before each step.
    struct Step {
        float height;
        bool startZoomingBefore;
        bool zoom, startZooming; // after one physics step
    };
    // Heights 5 and 1 lie on either side of the MaxHeightZoom of 4. In the third row Zoom stays
    // true and only the transition is cleared; the fourth then sets Zoom to false and starts a new
    // transition.
    const Step steps[] = {
        {5, false, true, true},   // rising: zoom out
        {5, true, true, true},    // staying high changes nothing
        {1, true, true, false},   // dropping while the transition runs: cancel first
        {1, false, false, true},  // then the normal zoom
        {1, false, false, false}, // low and normal: nothing more
    };
    cameraMovement->Zoom = false;
    // fixedUpdate() is called directly and no engine frame runs, so each row is exactly one step
    // at the height given, and the camera's own update cannot alter the flags in between.
    body->isKinematic = true;
    for (const Step& s : steps) {
        cameraMovement->StartZooming = s.startZoomingBefore;
        player->transform().setPosition({0, s.height, 0});
        hero->fixedUpdate();
        EXPECT_EQ(cameraMovement->Zoom, s.zoom) << "height " << s.height;
        EXPECT_EQ(cameraMovement->StartZooming, s.startZooming) << "height " << s.height;
    }
}

} // namespace
