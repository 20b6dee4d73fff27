// The camera controller and the parallax layers on a bare scene: a camera, a hero object to follow
// and a background sprite object.

#include "level/CameraMovement.h"
#include "level/CameraZoomZone.h"
#include "level/Parallax.h"
#include "level/Statemachine.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

class CameraFixture : public ::testing::Test {
protected:
    static constexpr float frame = 1.0f / 60;

    CameraFixture() {
        Log::setEcho(false);
        Random::seed(7);
        Statemachine::selectedState = GameState::Playing;
        engine = std::make_unique<Engine>();
        camera = engine->createObject("Main Camera");
        camera->tag = "MainCamera";
        camera->transform().localPosition = {0, 1.5f, -10};
        lens = camera->addComponent<Camera>();
        lens->orthographicSize = CameraMovement::normalSize;
        follow = camera->addComponent<CameraMovement>();
        hero = engine->createObject("Player");
        background = engine->createObject("Background");
        background->transform().localPosition = {0, 0, 10};
        follow->player = hero;
        follow->BG = background;
        follow->SmoothTimeX = 6; // the game scene's values: 0.1 s and about 0.07 s at 60 frames a second
        follow->SmoothTimeY = 4;
        follow->SmoothTimeZoom = 3;
        follow->MinXDistance = -10;
        follow->MaxXDistance = 1000;
        follow->MinYDistance = 1.5f;
        follow->MaxYDistance = 12;
        frames(1);
    }
    ~CameraFixture() override {
        engine.reset();
        Statemachine::selectedState = GameState::Playing;
        Log::setEcho(true);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(frame);
    }
    void heroAt(float x, float y) { hero->transform().setPosition({x, y, 0}); }
    // Zoomed out, the camera aims higher by the ratio of the sizes: the ground keeps its place on screen.
    static constexpr float zoomedHeight = 1.5f * CameraMovement::zoomedSize / CameraMovement::normalSize;
    glm::vec3 at() const { return camera->transform().position(); }

    std::unique_ptr<Engine> engine;
    GameObject* camera = nullptr;
    Camera* lens = nullptr;
    CameraMovement* follow = nullptr;
    GameObject* hero = nullptr;
    GameObject* background = nullptr;
};

TEST_F(CameraFixture, FollowEasesOntoTheHeroAndDragsTheBackground) {
    EXPECT_EQ(CameraMovement::instance.get(), follow);
    heroAt(6, 3);
    frames(1);
    // Eased, not snapped: part of the way after one frame.
    EXPECT_GT(at().x, 0.1f);
    EXPECT_LT(at().x, 5.0f);
    frames(120);
    EXPECT_NEAR(at().x, 6, 1e-3f);
    EXPECT_NEAR(at().y, 3 + 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(at().z, -10);
    // The background sits on the camera, a little above its centre, at its own depth.
    glm::vec3 bg = background->transform().position();
    EXPECT_FLOAT_EQ(bg.x, at().x);
    EXPECT_FLOAT_EQ(bg.y, at().y + 0.42f);
    EXPECT_FLOAT_EQ(bg.z, 10);
    follow->NormalBgNumber = 2;
    frames(1);
    EXPECT_FLOAT_EQ(background->transform().position().y, at().y - 0.35f);
}

TEST_F(CameraFixture, FollowOnlyWhilePlaying) {
    for (GameState state : {GameState::Paused, GameState::InMap, GameState::Revive}) {
        Statemachine::selectedState = state;
        glm::vec3 before = at();
        heroAt(before.x + 5, 4);
        frames(30);
        EXPECT_EQ(at(), before) << int(state);
    }
}

TEST_F(CameraFixture, BoundsClampTheFollow) {
    struct Case { float heroX, heroY, camX, camY; };
    const Case cases[] = {
        {-30, 3, -10, 4.5f},   // left of the level start
        {1200, 3, 1000, 4.5f}, // past the far end
        {5, -8, 5, 1.5f},      // fallen below the floor of the view
        {5, 20, 5, 12},        // far above
    };
    follow->Bounds = true;
    for (const Case& c : cases) {
        heroAt(c.heroX, c.heroY);
        frames(240);
        EXPECT_NEAR(at().x, c.camX, 1e-3f) << c.heroX << "," << c.heroY;
        EXPECT_NEAR(at().y, c.camY, 1e-3f) << c.heroX << "," << c.heroY;
    }
    // Without bounds the same hero is followed all the way down.
    follow->Bounds = false;
    heroAt(5, -8);
    frames(240);
    EXPECT_NEAR(at().y, -8 + 1.5f, 1e-3f);
}

TEST_F(CameraFixture, FreezeHoldsXAndStillFollowsHeight) {
    heroAt(2, 1);
    frames(120);
    follow->camFreeze = true;
    follow->Bounds = true;
    const float x = at().x;
    heroAt(9, 6);
    frames(120);
    EXPECT_FLOAT_EQ(at().x, x);
    EXPECT_NEAR(at().y, 6 + 1.5f, 1e-3f);
    // Snapping to the hero ends the freeze: the camera drops to the ground line, then eases up.
    follow->cam();
    EXPECT_FALSE(follow->camFreeze);
    EXPECT_EQ(at(), glm::vec3(9, 0, -9));
    EXPECT_EQ(follow->pos, glm::vec3(9, 0, -9));
    frames(1);
    EXPECT_GT(at().y, 0.0f);
    frames(120);
    EXPECT_NEAR(at().y, 7.5f, 1e-3f);
}

TEST_F(CameraFixture, ZoomOutAndBackIn) {
    follow->Zoom = true;
    follow->StartZooming = true;
    frames(1);
    EXPECT_GT(lens->orthographicSize, CameraMovement::normalSize);
    EXPECT_LT(lens->orthographicSize, CameraMovement::zoomedSize);
    EXPECT_FLOAT_EQ(follow->CamHeight, zoomedHeight);
    frames(120);
    EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::zoomedSize);
    EXPECT_FALSE(follow->StartZooming);

    follow->Zoom = false;
    follow->StartZooming = true;
    frames(120);
    EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::normalSize);
    EXPECT_FLOAT_EQ(follow->CamHeight, 1.5f);
    EXPECT_FALSE(follow->StartZooming);

    // A special view always eases out, whatever the hero's height.
    follow->InSub = true;
    follow->StartZooming = true;
    frames(120);
    EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::zoomedSize);
}

TEST_F(CameraFixture, ZoomCallEndsNormalFromEitherSize) {
    for (float size : {CameraMovement::zoomedSize, CameraMovement::normalSize}) {
        lens->orthographicSize = size;
        follow->Zoom = size > CameraMovement::normalSize;
        follow->zoom();
        EXPECT_FALSE(follow->Zoom);
        EXPECT_TRUE(follow->StartZooming);
        EXPECT_FLOAT_EQ(lens->orthographicSize, 2.79f);
        EXPECT_FLOAT_EQ(follow->CamHeight, 1.3f);
        frames(120);
        EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::normalSize);
        EXPECT_FLOAT_EQ(follow->CamHeight, 1.5f);
        EXPECT_FALSE(follow->StartZooming);
    }
}

TEST_F(CameraFixture, ShakeJittersWithinItsRadiusThenTheCameraSettles) {
    heroAt(3, 2);
    frames(120);
    const glm::vec3 rest = at();
    Statemachine::selectedState = GameState::Paused; // a shake moves the camera even in a pause
    follow->cameraShake(0.2f, 1.0f);
    bool moved = false;
    for (int i = 0; i < 30; ++i) {
        glm::vec3 before = at();
        frames(1);
        glm::vec2 step{at().x - before.x, at().y - before.y};
        EXPECT_LE(std::hypot(step.x, step.y), 0.2f + 1e-5f);
        moved = moved || step != glm::vec2(0);
    }
    EXPECT_TRUE(moved);
    frames(40);
    EXPECT_LE(follow->shaketimer, 0.0f);
    const glm::vec3 after = at();
    frames(10);
    EXPECT_EQ(at(), after) << "the shake has stopped";
    Statemachine::selectedState = GameState::Playing;
    frames(120);
    EXPECT_NEAR(at().x, rest.x, 1e-3f);
    EXPECT_NEAR(at().y, rest.y, 1e-3f);
}

TEST_F(CameraFixture, ZoomZoneHoldsTheWideViewFromFirstHeroColliderInToLastOut) {
    GameObject* zoneObject = engine->createObject("ArenaView");
    auto* zone = zoneObject->addComponent<CameraZoomZone>();
    // The hero's body and its feet probe are both tagged "Hero"; a crate is not.
    Collider* colliders[2];
    for (Collider*& c : colliders) {
        GameObject* part = engine->createObject("HeroPart");
        part->tag = "Hero";
        c = part->addComponent<BoxCollider>();
    }
    GameObject* crateObject = engine->createObject("Crate");
    Collider* crate = crateObject->addComponent<BoxCollider>();
    frames(1);

    zone->onTriggerEnter(*crate);
    frames(120);
    EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::normalSize);

    zone->onTriggerEnter(*colliders[0]);
    zone->onTriggerEnter(*colliders[1]);
    frames(120);
    EXPECT_TRUE(follow->ZoneZoom);
    EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::zoomedSize);
    EXPECT_FLOAT_EQ(follow->CamHeight, zoomedHeight);

    // The hero's own zoom request ending (he came down low) does not end the zone's.
    follow->Zoom = false;
    follow->StartZooming = true;
    frames(120);
    EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::zoomedSize);

    zone->onTriggerExit(*colliders[0]);
    frames(120);
    EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::zoomedSize);
    zone->onTriggerExit(*colliders[1]);
    frames(120);
    EXPECT_FALSE(follow->ZoneZoom);
    EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::normalSize);
    EXPECT_FLOAT_EQ(follow->CamHeight, 1.5f);
    // A stray exit (the crate, or one more than went in) changes nothing.
    zone->onTriggerExit(*crate);
    zone->onTriggerExit(*colliders[0]);
    EXPECT_EQ(zone->inside, 0);

    // The zone going away with the hero inside (the level left) gives the normal view back.
    zone->onTriggerEnter(*colliders[0]);
    frames(120);
    ASSERT_FLOAT_EQ(lens->orthographicSize, CameraMovement::zoomedSize);
    zoneObject->setActive(false);
    frames(120);
    EXPECT_FALSE(follow->ZoneZoom);
    EXPECT_FLOAT_EQ(lens->orthographicSize, CameraMovement::normalSize);
}

TEST(SmoothDamp, ConvergesWithoutOvershootAndHoldsStillAtZeroTime) {
    float v = 0, x = 0;
    for (int i = 0; i < 200; ++i) {
        x = smoothDamp(x, 10, v, 0.1f, 1.0f / 60);
        ASSERT_LE(x, 10.0f);
    }
    EXPECT_NEAR(x, 10, 1e-3f);
    v = 3;
    EXPECT_EQ(smoothDamp(4, 10, v, 0.1f, 0), 4);
}

class ParallaxFixture : public CameraFixture {
protected:
    ParallaxFixture() {
        GameObject* holder = engine->createObject("Layers");
        layers = holder->addComponent<Parallax>();
        layers->smoothing = 6;
        for (float z : {2.0f, -1.0f, 0.5f}) {
            GameObject* layer = engine->createObject("Layer");
            layer->transform().localPosition = {1, 2, z};
            layers->backgrounds.push_back(layer);
        }
        Statemachine::selectedState = GameState::InMap; // the test moves the camera itself
        frames(1);
    }
    Parallax* layers = nullptr;
};

TEST_F(ParallaxFixture, LayersEaseTowardsTheirShareOfTheCameraStep) {
    ASSERT_EQ(layers->cam.get(), camera);
    ASSERT_EQ(layers->parallaxScales, (std::vector<float>{-2, 1, -0.5f}));
    camera->transform().translate({0.3f, 0.7f, 0});
    frames(1);
    const float t = 6 * frame;
    const float expected[] = {1 + 2 * 0.3f * t, 1 - 0.3f * t, 1 + 0.5f * 0.3f * t};
    for (size_t i = 0; i < 3; ++i) {
        glm::vec3 p = layers->backgrounds[i]->transform().position();
        EXPECT_NEAR(p.x, expected[i], 1e-5f) << i;
        EXPECT_FLOAT_EQ(p.y, 2) << i;
    }
    EXPECT_EQ(layers->previouscampos, at());
    // With the camera at rest the layers go on easing, and each ends on its whole share of the step.
    frames(120);
    const float whole[] = {1 + 2 * 0.3f, 1 - 0.3f, 1 + 0.5f * 0.3f};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(layers->backgrounds[i]->transform().position().x, whole[i], 1e-4f) << i;
}

// A restart puts the camera back while no game time runs (the game-over panel holds the time): the
// layers then stand where they stood when the camera was there before, so the start looks the same.
TEST_F(ParallaxFixture, ACameraMovedWithoutGameTimeLeavesTheLayersWhereItsPlaceSays) {
    layers->smoothing = 1000; // the game scene's value: each step in full at once
    std::vector<float> start;
    for (auto& l : layers->backgrounds) start.push_back(l->transform().position().x);
    for (int i = 0; i < 60; ++i) {
        camera->transform().translate({0.5f, 0, 0});
        frames(1);
    }
    Time::setTimeScale(0);
    camera->transform().translate({-30, 0, 0});
    frames(2);
    Time::setTimeScale(1);
    frames(1);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(layers->backgrounds[i]->transform().position().x, start[i], 1e-3f) << i;
}

} // namespace
