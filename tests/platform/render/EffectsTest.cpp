#include "RenderFixture.h"

#include "platform/core/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"

namespace {

class Effects : public RenderFixture {
protected:
    Effects() : RenderFixture(320, 180, true) {}  // the null back end: commands only
    NullBackend& null() { return static_cast<NullBackend&>(renderer->backend()); }
};

TEST_F(Effects, ParticlesEmitAgeAndFade) {
    Random::seed(3);
    GameObject* g = engine.createObject("Sparks");
    auto* ps = g->addComponent<ParticleSystem>();
    ps->stop();  // it started on awake; start again with these settings
    ps->emissionRate = 50;
    ps->burstCount = 5;
    ps->lifetime = {0.5f, 0.5f};
    ps->speed = {1, 1};
    ps->direction = 0;
    ps->spread = 0;
    ps->startColor = {1, 0.5f, 0, 1};
    ps->endColor = {1, 0.5f, 0, 0};
    ps->endSize = 2;
    ps->play();
    EXPECT_EQ(ps->particleCount(), 5);  // the burst
    ps->simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 10);  // plus 50/s for 0.1 s
    const auto& first = ps->particles().front();
    EXPECT_NEAR(first.position.x, 0.1f, 1e-4);  // moving along +x at 1 unit/s
    EXPECT_NEAR(first.position.y, 0, 1e-4);

    renderer->drawNow();
    ASSERT_EQ(null().commands.size(), 10u);
    // The burst is a fifth into its life: a fifth faded, a fifth larger.
    const DrawCommand& c = null().commands.front();
    EXPECT_NEAR(c.tint.a, 0.8f, 1e-3);
    EXPECT_TRUE(c.volatileTint);
    ps->stop();
    ps->simulate(0.45f);
    EXPECT_EQ(ps->particleCount(), 5);  // the burst has died, the rest live on
    ps->simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Effects, NonLoopingSystemStopsAfterItsDuration) {
    GameObject* g = engine.createObject("Puff");
    auto* ps = g->addComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.2f;
    ps->emissionRate = 100;
    EXPECT_TRUE(ps->isPlaying());  // playOnAwake
    for (int i = 0; i < 30; ++i) engine.runFrame(1.0f / 60.0f);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_LE(ps->particleCount(), 21);
}

TEST_F(Effects, TextMeshSitsAtItsAnchorAndEmptyTextDrawsNothing) {
    GameObject* g = engine.createObject("Speech");
    auto* t = g->addComponent<TextMesh>();
    renderer->drawNow();
    EXPECT_TRUE(null().commands.empty());
    t->text = "Hello";
    t->anchor = TextAnchor::LowerLeft;
    t->characterSize = 0.3f;
    renderer->drawNow();
    ASSERT_EQ(null().commands.size(), 1u);
    const DrawCommand& c = null().commands[0];
    EXPECT_NEAR(c.corners[0].x, 160, 1e-3);  // bottom left at the object's position
    EXPECT_NEAR(c.corners[0].y, 90, 1e-3);
    EXPECT_GT(c.corners[1].x - c.corners[0].x, 30);
    EXPECT_EQ(c.tint, Color::white());
}

}  // namespace
