// The sample cut-out character (tests/samples) played through the hero controller's clips, with
// a sheet of frames written as anim-rig-sheet.png in the working folder for a person to look at,
// and sprite and colour tracks on real sprite renderers.

#include "platform/render/RenderFixture.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/reflect/SceneIO.h"

#include <glm/common.hpp>

namespace {

// Builds the sample scene in its constructor and hangs an Animator on the hero. When loading
// fails, hero or animator stays null, so a test must assert them before use.
class Rig : public RenderFixture {
protected:
    Rig() : RenderFixture(320, 180) {
        engine.destroyImmediate(cameraObject);  // the sample brings its camera
        engine.addSystem(std::make_unique<AnimationSystem>(engine));
        std::string error;
        auto parsed = SceneIO::parseFile(cat(CANOPY_TEST_DIR, "/samples/cutout-character.json"), error);
        EXPECT_TRUE(parsed) << error;
        // A fatal gtest assertion cannot be used in a constructor, so the failed EXPECT is
        // followed by a plain return, and the tests stop at their own ASSERT.
        if (!parsed) return;
        for (GameObject* root : SceneIO::build(*parsed, engine.activeScene())) engine.awakeAndEnable(root);
        hero = engine.find("Player");
        EXPECT_TRUE(hero);
        if (!hero) return;
        // Marked after the scene is built, so messages from loading the sample do not count. Those
        // from loading the controller and from playing it do.
        Log::mark();
        animator = hero->addComponent<Animator>();
        animator->controller = AssetLoaders::get<AnimatorController>("anim/hero/hero.controller.json");
        EXPECT_TRUE(animator->controller);
        // Closer in than the sample's own view, on the hero.
        if (Camera* cam = Camera::main()) {
            cam->orthographicSize = 0.7f;
            cam->transform()->localPosition = {0, 0.5f, -10};
        }
    }

    // The box round every part of the hero, in world units.
    void bounds(glm::vec2& lo, glm::vec2& hi) {
        // The box starts inside out, so the first part with bounds replaces both corners. If no
        // part has any, it stays inside out and its sizes are negative.
        lo = glm::vec2(1e9f), hi = glm::vec2(-1e9f);
        for (SpriteRenderer* r : hero->getComponentsInChildren<SpriteRenderer>()) {
            glm::vec2 a, b;
            if (!r->worldBounds(a, b)) continue;
            lo = glm::min(lo, a), hi = glm::max(hi, b);
        }
    }
    // The upper edge of one part in world units. The part must exist under the hero and have a
    // sprite renderer with bounds, as nothing is checked on the way.
    float top(const char* part) {
        glm::vec2 a, b;
        hero->transform().find(part)->gameObject()->getComponent<SpriteRenderer>()->worldBounds(a, b);
        return b.y;
    }
    void run(float seconds) {
        // Whole frames of 1/60 s, rounded up: 0.02 s makes two frames. The small slack absorbs
        // rounding in the sum, so that 1/60 s makes one frame and 0.1 s six.
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) engine.runFrame(1.0f / 60);
    }
    // Six frames of a state, one row of the sheet.
    void row(int index, float every) {
        // Captures before it runs on, so the first column shows the moment of the call. The call
        // also moves the game forward: with 0.33 s it runs six times 20 frames, two seconds in
        // all.
        for (int i = 0; i < 6; ++i) {
            PixelImage f = renderer->capture();
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) sheet.at(i * f.width + x, index * f.height + y) = f.at(x, y);
            run(every);
        }
    }

    GameObject* hero = nullptr;
    Animator* animator = nullptr;
    // Six frames across and five states down. There is room only for captures of the fixture's 320
    // by 180 pixels, and row indices go from 0 to 4.
    PixelImage sheet{320 * 6, 180 * 5};
};

// One animator goes through the states in turn, so each part starts from the parameters and the
// time the part before it left behind. Moving a row call therefore shifts the checks after it.
TEST_F(Rig, SampleCharacterPlaysIdleWalkJumpHurtAndDie) {
    ASSERT_TRUE(hero && animator && animator->controller);
    glm::vec2 lo, hi;
    run(0.5f);
    EXPECT_EQ(animator->currentState(), "ideal");
    bounds(lo, hi);
    EXPECT_GT(hi.y - lo.y, 2 * (hi.x - lo.x));  // standing
    row(0, 0.33f);

    animator->setFloat("speed", 1);
    run(0.2f);
    EXPECT_EQ(animator->currentState(), "walk");
    Transform* legFront = hero->transform().find("LegFront");
    // Both start outside the -180 to 180 that remainder can give, so the first angle read replaces
    // them.
    float least = 360, most = -360;
    for (int i = 0; i < 36; ++i) {  // one stride
        // Brings the angle into -180 to 180. A leg at 350 degrees counts as -10, so a swing
        // through zero is not measured as almost a full turn.
        float angle = std::remainder(legFront->localAngleZ(), 360.0f);
        least = std::min(least, angle), most = std::max(most, angle);
        run(1.0f / 60);
    }
    EXPECT_GT(most - least, 50);  // the leg swings forward and back
    row(1, 0.1f);

    animator->setBool("Jump", true);
    run(0.3f);
    EXPECT_EQ(animator->currentState(), "jump");
    EXPECT_GT(top("ArmFront"), top("Torso") + 0.15f);  // arms thrown up
    row(2, 0.05f);
    animator->setBool("Jump", false);
    // At speed 1 the animator went to walk above, so the speed goes back to 0 to let it settle in
    // ideal after the jump and again after the recoil.
    animator->setFloat("speed", 0);
    run(0.3f);

    // The game tints each part red and back while hurt; the clip does the recoil.
    animator->setTrigger("Hurt");
    auto parts = hero->getComponentsInChildren<SpriteRenderer>();
    for (int i = 0; i < 6; ++i) {
        // Set before the frames run, so the capture shows the tint. Even passes are red and odd
        // ones white, so the sixth leaves the hero untinted for the rest of the test.
        for (SpriteRenderer* r : parts) r->color = i % 2 ? Color::white() : Color::fromHex(0xe53935);
        run(0.07f);
        PixelImage f = renderer->capture();
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) sheet.at(i * f.width + x, 3 * f.height + y) = f.at(x, y);
    }
    run(0.2f);
    EXPECT_EQ(animator->currentState(), "ideal");

    animator->setTrigger("Die");
    run(0.02f);
    EXPECT_EQ(animator->currentState(), "die");
    row(4, 0.18f);
    run(0.5f);
    bounds(lo, hi);
    EXPECT_GT(hi.x - lo.x, 1.5f * (hi.y - lo.y));  // lying on the ground
    EXPECT_LT(hi.y, 0.5f);
    // The checks so far, apart from the first, are EXPECTs, so the sheet is written even when one
    // of them fails.
    EXPECT_TRUE(savePng(sheet, "anim-rig-sheet.png"));

    // A revive plays the standing state again: every part goes back to its pose.
    animator->play("ideal");
    run(0.3f);
    bounds(lo, hi);
    EXPECT_GT(hi.y - lo.y, 2 * (hi.x - lo.x));
    // Covers all that was logged since the mark in the constructor. The streamed part is evaluated
    // only on failure, so the index is not used on an empty list.
    EXPECT_TRUE(Log::linesSinceMark().empty()) << Log::linesSinceMark()[0];
}

TEST_F(Rig, SpriteAndColourTracksDriveSpriteRenderers) {
    ASSERT_TRUE(hero);
    GameObject* head = hero->transform().find("Head")->gameObject();
    auto* anim = head->addComponent<Animator>();
    // A controller made from text instead of a file, paired with the name the asset carries as its
    // path.
    anim->controller = {"inline", AnimatorController::fromText(R"({"states": [{"name": "blink", "loop": true, "clip": {
        "length": 0.4,
        "tracks": [
          {"property": "sprite", "keys": [[0, "sprites/hero/head.svg"], [0.2, "sprites/hero/arm.svg"]]},
          {"property": "color", "keys": [[0, "#ffffff"], [0.2, "#e53935"]]},
          {"component": "SpriteRenderer", "field": "visible", "keys": [[0, true], [0.3, false]]}]}}]})",
                                                               "inline")};
    auto* r = head->getComponent<SpriteRenderer>();
    engine.runFrame(0.1f);
    EXPECT_EQ(r->sprite.path, "sprites/hero/head.svg");
    // Half way between the keys at 0 and 0.2 s the colour is blended: green is 1 - 0.5 x (1 -
    // 57/255), about 0.612. The sprite does not blend and holds its first key.
    EXPECT_NEAR(r->color.g, 1 - 0.5f * (1 - 0x39 / 255.0f), 1e-4);
    EXPECT_TRUE(r->visible);
    engine.runFrame(0.15f);
    EXPECT_EQ(r->sprite.path, "sprites/hero/arm.svg");
    ASSERT_TRUE(r->sprite);
    // The size comes from the loaded picture, so this shows that the asset itself was swapped and
    // not just its path.
    EXPECT_NEAR(r->sprite->worldSize().y, 0.32f, 1e-3);
    // At 0.25 s the colour is past its last key and holds that value.
    EXPECT_NEAR(r->color.r, 0xe5 / 255.0f, 1e-4);
    engine.runFrame(0.1f);
    EXPECT_FALSE(r->visible);
    // 0.45 s in a loop of 0.4 s is 0.05 s, before the second key of any track.
    engine.runFrame(0.1f);  // looped round
    EXPECT_EQ(r->sprite.path, "sprites/hero/head.svg");
    EXPECT_TRUE(r->visible);
}

}  // namespace

namespace {

TEST(AnimFiles, AnimatorAndAudioSourceLoadFromASceneFile) {
    Log::setEcho(false);
    Engine engine;
    engine.addSystem(std::make_unique<AnimationSystem>(engine));
    std::string error;
    // The children are empty but for their names, so that parts the hero's clips move, such as
    // LegFront, are there to be found.
    auto parsed = SceneIO::parseText(R"({"objects": [{"name": "Player", "components": [
        {"type": "Animator", "fields": {"controller": "anim/hero/hero.controller.json", "speed": 2, "updateMode": "UnscaledTime", "state": "walk"}},
        {"type": "AudioSource", "fields": {"clip": "audio/sfx/coin.sfx.json", "loop": true, "volume": 0.5}}],
        "children": [{"name": "Torso"}, {"name": "Head"}, {"name": "ArmFront"}, {"name": "ArmBack"}, {"name": "LegFront"}, {"name": "LegBack"}]}]})",
                                     "rig.json", error);
    ASSERT_TRUE(parsed) << error;
    Log::mark();
    for (GameObject* root : SceneIO::build(*parsed, engine.activeScene())) engine.awakeAndEnable(root);
    EXPECT_TRUE(Log::linesSinceMark().empty()) << Log::linesSinceMark()[0];
    auto* a = engine.find("Player")->getComponent<Animator>();
    ASSERT_TRUE(a && a->controller);
    EXPECT_EQ(a->currentState(), "walk");
    EXPECT_EQ(a->updateMode, AnimatorUpdateMode::UnscaledTime);
    auto* sound = engine.find("Player")->getComponent<AudioSource>();
    ASSERT_TRUE(sound && sound->clip);
    EXPECT_TRUE(sound->isPlaying());  // played on awake
    EXPECT_FLOAT_EQ(sound->clip->length(), 0.241f);
    // This is the controller's parameter called speed, separate from the Animator field of that
    // name, which the scene set to 2.
    a->setFloat("speed", 1);
    // With scaled time at a standstill, the state time read below can come only from the unscaled
    // clock.
    engine.setTimeScale(0);
    engine.runFrame(0.125f);
    EXPECT_FLOAT_EQ(a->stateTime(), 0.25f);  // twice as fast, in real time
    // Written back, the assets are paths again.
    std::string text = SceneIO::write({engine.find("Player")});
    EXPECT_NE(text.find("anim/hero/hero.controller.json"), std::string::npos);
    EXPECT_NE(text.find("audio/sfx/coin.sfx.json"), std::string::npos);
    Log::setEcho(true);
}

}  // namespace
