// Ray casts, overlap tests and the shapes they see.

#include "PhysicsFixture.h"
#include "platform/render/Camera.h"

namespace {

// All three boxes are 1 wide, so a ray along +x meets their left faces at 1.5, 3.5 and 5.5. Far is
// the one with a Rigidbody; gravity is zero so that it would stay at y 0 even if a test stepped.
class Queries : public PhysicsTest {
protected:
    // Along +x from the origin: a trigger at 2 (layer 0), boxes at 4 (layer 3) and 6 (layer 5).
    void SetUp() override {
        box("Trigger", {2, 0}, {1, 1}, Body::Static, true, 0);
        box("Near", {4, 0}, {1, 1}, Body::Static, false, 3);
        box("Far", {6, 0}, {1, 1}, Body::Dynamic, false, 5);
        Physics::setGravity({0, 0});
    }
};

// Because the rays start at the origin and run along +x, distance is also the expected x of the
// hit point.
struct RayCase {
    uint32_t mask;
    bool triggers;
    float maxDistance;
    const char* expected; // "" for no hit
    float distance;
};

TEST_F(Queries, RaycastTakesTheNearestHitThatPassesTheMask) {
    // The mask and the trigger flag must both let a collider through. With 1u << 5 triggers are
    // wanted, but the trigger sits on layer 0, so Far is the hit. The last row stops at 3.4, just
    // short of the face of Near at 3.5.
    const RayCase cases[] = {
        {allLayers, false, 100, "Near", 3.5f},
        {allLayers, true, 100, "Trigger", 1.5f},
        {~(1u << 3), false, 100, "Far", 5.5f},
        {1u << 5, true, 100, "Far", 5.5f},
        {(1u << 0) | (1u << 3), false, 100, "Near", 3.5f}, // mask 9: layers 0 and 3
        {1u << 7, true, 100, "", 0},
        {allLayers, false, 3.4f, "", 0},
    };
    for (const RayCase& c : cases) {
        RaycastHit hit;
        bool got =
            Physics::raycast(glm::vec2(0, 0), glm::vec2(1, 0), c.maxDistance, c.mask, &hit, c.triggers);
        std::string label = std::string("mask ") + std::to_string(c.mask) + (c.triggers ? " +triggers" : "");
        // An empty expected name has a zero first character, which stands for a miss. This is an
        // ASSERT because the checks below read the hit through its collider.
        ASSERT_EQ(got, *c.expected != 0) << label;
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name, c.expected) << label;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << label;
        EXPECT_NEAR(hit.point.x, c.distance, 1e-4f) << label;
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f) << label;
    }
}

TEST_F(Queries, RaycastReportsTheBodyAndSkipsTheColliderItStartsIn) {
    RaycastHit hit;
    // The ray starts at the centre of Near, which is therefore left out, and the next collider
    // along the ray is reported.
    ASSERT_TRUE(Physics::raycast(glm::vec2(4, 0), glm::vec2(1, 0), 100, allLayers, &hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Far");
    EXPECT_EQ(hit.rigidbody.get(), engine.find("Far")->getComponent<Rigidbody>());
    EXPECT_EQ(hit.transform(), &engine.find("Far")->transform());
    // A direction of zero length is a miss, even with colliders nearby.
    EXPECT_FALSE(Physics::raycast(glm::vec2(0, 0), glm::vec2(0, 0), 100));
}

TEST_F(Queries, ACameraRayAlongZPicksTheNearestObjectUnderThePoint) {
    GameObject* front = box("Front", {10, 0}, {2, 2});
    GameObject* back = box("Back", {10, 0}, {2, 2});
    // Both boxes cover the same x and y, from 9 to 11 and from -1 to 1, so depth alone decides.
    // From z -10 the distance to Front is 9 and to Back 13, which is also why a limit of 5 finds
    // neither.
    front->transform().localPosition.z = -1;
    back->transform().localPosition.z = 3;
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(glm::vec3(10.5f, 0.5f, -10), glm::vec3(0, 0, 1), 100, allLayers, &hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Front");
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    EXPECT_FALSE(Physics::raycast(glm::vec3(10.5f, 0.5f, -10), glm::vec3(0, 0, 1), 5.0f));
    EXPECT_FALSE(Physics::raycast(glm::vec3(10.5f, 0.5f, 10), glm::vec3(0, 0, 1), 100.0f)); // both behind
    // With two colliders under one point, the object with the smaller z is returned.
    EXPECT_EQ(Physics::overlapPoint({10.5f, 0.5f}), front->getComponent<Collider>());
    EXPECT_EQ(Physics::overlapPoint({10.5f, 0.5f}, 1u << 3), nullptr);
    EXPECT_EQ(Physics::overlapPoint({2, 0}), nullptr); // a trigger, not asked for
    EXPECT_EQ(Physics::overlapPoint({2, 0}, allLayers, true)->gameObject()->name, "Trigger");
}

TEST_F(PhysicsTest, ATapCastsTheCamerasRayIntoTheScene) {
    GameObject* cam = engine.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {3, 2, -10};
    auto* camera = cam->addComponent<Camera>();
    GameObject* next = box("NextButton", {4, 1}, {1, 1}, Body::Static, false, 3);
    box("Scenery", {1, 1}, {1, 1}, Body::Static, false, 5);
    // Bits 0 and 3, 1 + 8, which takes in the button on layer 3 and leaves out the scenery on
    // layer 5.
    constexpr uint32_t layers0and3 = 9;
    RaycastHit hit;
    // Going from world to screen and back to a ray keeps the test free of any assumed screen size.
    // The point (4.2, 1.1) is off the button's centre but within its span of 3.5 to 4.5 by 0.5 to
    // 1.5.
    ASSERT_TRUE(Physics::raycast(camera->screenPointToRay(camera->worldToScreenPoint({4.2f, 1.1f, 0})), 100,
                                 layers0and3, &hit));
    EXPECT_EQ(hit.collider->gameObject(), next);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);
    EXPECT_FALSE(
        Physics::raycast(camera->screenPointToRay(camera->worldToScreenPoint({1, 1, 0})), 100, layers0and3));
}

TEST_F(Queries, OverlapCircleAndBoxFindEveryColliderTheyMeet) {
    auto names = [](std::vector<Collider*> found) {
        std::vector<std::string> out;
        for (Collider* c : found)
            out.push_back(c->gameObject()->name);
        // Sorted so that the comparison does not depend on the order in which a query returns its
        // colliders.
        std::sort(out.begin(), out.end());
        return out;
    };
    // The circle spans x 3.8 to 6.2 and so reaches Near, which ends at 4.5, and Far, which starts
    // at 5.5. With radius 0.4 it spans 4.6 to 5.4 and fits in the gap.
    EXPECT_EQ(names(Physics::overlapCircle({5, 0}, 1.2f)), (std::vector<std::string>{"Far", "Near"}));
    EXPECT_EQ(names(Physics::overlapCircle({5, 0}, 0.4f)), std::vector<std::string>{});
    EXPECT_EQ(names(Physics::overlapBox({3, 0}, {3.2f, 0.2f}, 0, allLayers, true)),
              (std::vector<std::string>{"Near", "Trigger"}));
    // Turned by 90 degrees the box is 0.2 wide, from x 2.9 to 3.1, and stands between Trigger and
    // Near.
    EXPECT_EQ(names(Physics::overlapBox({3, 0}, {3.2f, 0.2f}, 90)), std::vector<std::string>{});
}

TEST_F(PhysicsTest, OverlapsAreExactNearCornersAndRotatedEdges) {
    GameObject* square = box("Square", {0, 0}, {2, 2}); // [-1, 1] on both axes
    GameObject* diamond = box("Diamond", {10, 0}, {2, 2});
    diamond->transform().setLocalAngleZ(45); // tips at 10 ± 1.414 and ± 1.414
    struct Case {
        const char* label;
        std::function<size_t()> found;
        size_t expected;
    } cases[] = {
        {"circle off a corner",
         [] {
             // The corner (1, 1) is 0.3 * 1.414 = 0.424 away, so radius 0.4 misses and 0.45 in the
             // next row hits. A test against bounding boxes would wrongly find both.
             return Physics::overlapCircle({1.3f, 1.3f}, 0.4f).size();
         },
         0},
        {"circle on a corner",
         [] {
             return Physics::overlapCircle({1.3f, 1.3f}, 0.45f).size();
         },
         1},
        {"circle touching a face",
         [] {
             // The edge of the circle lies exactly on the face at x 1, and touching counts as an
             // overlap.
             return Physics::overlapCircle({1.5f, 0}, 0.5f).size();
         },
         1},
        {"circle inside",
         [] {
             return Physics::overlapCircle({0.2f, 0.1f}, 0.1f).size();
         },
         1},
        {"circle short of a tip",
         [] {
             // The tip is at 11.414, 0.186 from the centre: more than 0.15, less than the 0.2 of
             // the next row.
             return Physics::overlapCircle({11.6f, 0}, 0.15f).size();
         },
         0},
        {"circle over a tip",
         [] {
             return Physics::overlapCircle({11.6f, 0}, 0.2f).size();
         },
         1},
        {"turned box short of a face",
         [] {
             // A unit box turned by 45 degrees reaches 0.707 from its centre, here to x 1.293,
             // short of the face at 1. From 1.6 it reaches 0.893 and overlaps.
             return Physics::overlapBox({2.0f, 0}, {1, 1}, 45).size();
         },
         0},
        {"turned box into a face",
         [] {
             return Physics::overlapBox({1.6f, 0}, {1, 1}, 45).size();
         },
         1},
        {"box just over a tip",
         [] {
             // The left side is at 11.4, just past the tip at 11.414; in the next row it is at
             // 11.45 and misses.
             return Physics::overlapBox({11.9f, 0}, {1, 1}).size();
         },
         1},
        {"box just short of a tip",
         [] {
             return Physics::overlapBox({11.95f, 0}, {1, 1}).size();
         },
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found(), c.expected) << c.label;
    (void)square;
}

TEST_F(Queries, NewCollidersAreSeenAtOnceAndMovedOnesAfterSync) {
    GameObject* late = box("Late", {0, 5}, {1, 1});
    EXPECT_TRUE(Physics::raycast(glm::vec2(0, 0), glm::vec2(0, 1), 10));
    // The ray above has already made physics take in the box at y 5, so this move stays unseen
    // until the sync. The bottom face is at 4.5 before it and at 7.5 after.
    late->transform().localPosition = {0, 8, 0};
    RaycastHit hit;
    Physics::raycast(glm::vec2(0, 0), glm::vec2(0, 1), 10, allLayers, &hit);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f); // where physics last saw it
    Physics::syncTransforms();
    Physics::raycast(glm::vec2(0, 0), glm::vec2(0, 1), 10, allLayers, &hit);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

struct ShapeCase {
    const char* label;
    std::function<void(GameObject*)> make;
    glm::vec3 scale;
    // Top is a height, while right and left are measured from the object's own x.
    float top, right, left; // where rays from far above / right / left meet the outline
};

TEST_F(PhysicsTest, OutlinesFollowSizeOffsetAndScale) {
    const ShapeCase cases[] = {
        {"box",
         [](GameObject* g) {
             g->addComponent<BoxCollider>()->size = {2, 1};
         },
         {1, 1, 1},
         0.5f,
         1,
         -1},
        {"box offset, mirrored",
         [](GameObject* g) {
             auto* b = g->addComponent<BoxCollider>();
             b->size = {2, 1};
             // Mirroring turns the offset of 1 into -1, so the box spans -2 to 0. The ray from
             // above then runs exactly along its right edge and must still hit.
             b->offset = {1, 0};
         },
         {-1, 1, 1},
         0.5f,
         0,
         -2},
        {"box scaled",
         [](GameObject* g) {
             g->addComponent<BoxCollider>()->size = {2, 1};
         },
         {2, 3, 1},
         1.5f,
         2,
         -2},
        {"circle", [](GameObject* g) { g->addComponent<CircleCollider>()->radius = 1; }, {1, 1, 1}, 1, 1, -1},
        {"circle takes the larger scale",
         [](GameObject* g) { g->addComponent<CircleCollider>()->radius = 1; },
         {0.5f, 2, 1},
         2,
         2,
         -2},
        {"capsule vertical",
         [](GameObject* g) {
             g->addComponent<CapsuleCollider>()->size = {1, 3};
         },
         {1, 1, 1},
         1.5f,
         0.5f,
         -0.5f},
        {"capsule horizontal",
         [](GameObject* g) {
             auto* c = g->addComponent<CapsuleCollider>();
             c->size = {3, 1};
             c->direction = CapsuleDirection::Horizontal;
         },
         {1, 1, 1},
         0.5f,
         1.5f,
         -1.5f},
        {"capsule wider than tall is a circle",
         [](GameObject* g) {
             // The height is raised to the width, so the top is at 1 and not at 0.5.
             g->addComponent<CapsuleCollider>()->size = {2, 1};
         },
         {1, 1, 1},
         1,
         1,
         -1},
    };
    float x = 0;
    for (const ShapeCase& c : cases) {
        // Spacing of 20 keeps the shapes apart: the ray from x + 5 ends at x - 15, while the shape
        // before it reaches no further right than x - 18.
        x += 20;
        GameObject* g = engine.createObject(c.label);
        g->transform().localPosition = {x, 0, 0};
        g->transform().localScale = c.scale;
        c.make(g);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(glm::vec2(x, 10), glm::vec2(0, -1), 20, allLayers, &hit)) << c.label;
        EXPECT_NEAR(hit.point.y, c.top, 1e-3f) << c.label;
        ASSERT_TRUE(Physics::raycast(glm::vec2(x + 5, 0), glm::vec2(-1, 0), 20, allLayers, &hit)) << c.label;
        EXPECT_NEAR(hit.point.x - x, c.right, 1e-3f) << c.label;
        ASSERT_TRUE(Physics::raycast(glm::vec2(x - 5, 0), glm::vec2(1, 0), 20, allLayers, &hit)) << c.label;
        EXPECT_NEAR(hit.point.x - x, c.left, 1e-3f) << c.label;
    }
}

TEST_F(PhysicsTest, ARotatedColliderTurnsWithItsObject) {
    GameObject* g = engine.createObject("Plank");
    g->addComponent<BoxCollider>()->size = {4, 0.2f};
    g->transform().setLocalAngleZ(90);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(glm::vec2(0, 10), glm::vec2(0, -1), 20, allLayers, &hit));
    // Half of the length 4, which now stands upright; unrotated, the top would be at 0.1.
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
}

TEST_F(PhysicsTest, ATinyColliderIsLoggedAndKeptUsable) {
    // Marked before the box exists, so the message counts whether it is logged on creation or
    // during the step.
    Log::mark();
    GameObject* g = box("Speck", {0, 0}, {0, 1});
    step(1);
    EXPECT_TRUE(Log::containsSinceMark("'Speck' is smaller than 1 cm"));
    EXPECT_TRUE(Physics::raycast(glm::vec2(0, 5), glm::vec2(0, -1), 10));
    (void)g;
}

} // namespace
