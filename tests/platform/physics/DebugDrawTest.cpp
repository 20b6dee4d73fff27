// The collider outline overlay.

#include "PhysicsFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace {

// Each box gives one line per side, hence 4, and the circle is drawn as 16 segments. Having one
// object of each kind lets the counts by style identify them.
TEST_F(PhysicsTest, DebugLinesOutlineEveryFixtureByKind) {
    box("Wall", {0, 0}, {2, 1});
    box("Zone", {5, 0}, {1, 1}, Body::Static, true);
    GameObject* ball = engine.createObject("Ball");
    ball->addComponent<CircleCollider>();
    ball->addComponent<Rigidbody>();
    step(1);
    std::vector<PhysicsDebugLine> lines;
    Physics::debugLines(lines);
    auto count = [&](PhysicsDebugLine::Style s) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const PhysicsDebugLine& l) { return l.style == s; });
    };
    EXPECT_EQ(count(PhysicsDebugLine::Style::Static), 4);
    EXPECT_EQ(count(PhysicsDebugLine::Style::Trigger), 4);
    EXPECT_EQ(count(PhysicsDebugLine::Style::Dynamic), 16);
    // The wall's outline: its corners at (±1, ±0.5).
    float maxX = 0;
    // Only static lines are measured, since the zone's outline reaches x = 5.5 and would hide the
    // wall's extent.
    for (auto& l : lines)
        if (l.style == PhysicsDebugLine::Style::Static) maxX = std::max({maxX, l.a.x, l.b.x});
    EXPECT_NEAR(maxX, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, TheOverlayDrawsThroughTheRenderer) {
    auto* render =
        engine.addSystem(std::make_unique<RenderSystem>(std::make_unique<NullBackend>(640, 360), true));
    GameObject* cam = engine.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    box("Wall", {0, 0}, {2, 1});
    step(1);
    // The baseline comes from a frame with the overlay off, so the comparison holds whatever else
    // the renderer submits.
    int before = render->lastStats().commands;
    Physics::setDebugDraw(true);
    EXPECT_TRUE(Physics::debugDraw());
    step(1);
    // The wall is the only collider, and its outline adds one command for each of its 4 lines.
    EXPECT_EQ(render->lastStats().commands, before + 4);
    // Checks that the lines go away again, and also leaves the static switch off for tests that
    // run later.
    Physics::setDebugDraw(false);
    step(1);
    EXPECT_EQ(render->lastStats().commands, before);
}

} // namespace
