// The samples under tests/samples load from their data files and draw as they should. Each
// writes its picture as samples-NAME.png in the test's working folder, for a person to look at.

#include "RenderFixture.h"

#include "platform/reflect/SceneIO.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <filesystem>

namespace {

class Samples : public RenderFixture {
protected:
    Samples() : RenderFixture(1280, 720) {
        engine.destroyImmediate(cameraObject);  // each sample brings its camera
        ui = engine.addSystem(std::make_unique<UiSystem>());
        renderer->addSource(ui);
    }

    PixelImage load(const std::string& name) {
        std::string error;
        auto parsed = SceneIO::parseFile(cat(CANOPY_TEST_DIR, "/samples/", name, ".json"), error);
        EXPECT_TRUE(parsed) << error;
        if (!parsed) return {};
        Log::mark();
        for (GameObject* root : SceneIO::build(*parsed, engine.activeScene())) engine.awakeAndEnable(root);
        for (const std::string& line : Log::linesSinceMark()) ADD_FAILURE() << line;
        engine.runFrame(1.0f / 60.0f);
        PixelImage frame = renderer->capture();
        EXPECT_TRUE(savePng(frame, cat("samples-", name, ".png")));
        return frame;
    }

    RGBA at(const PixelImage& f, glm::vec2 p) { return rgb(f.at(int(p.x), int(p.y))); }

    UiSystem* ui = nullptr;
};

TEST_F(Samples, CutOutCharacter) {
    PixelImage f = load("cutout-character");
    ASSERT_FALSE(f.empty());
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    // Sky at the top corner, grass on the ground line, the orange vest of the hero's torso, the
    // tinted mirrored copy to its right.
    EXPECT_TRUE(near(rgb(f.at(5, 5)), {0x81, 0xd4, 0xfa}));
    glm::vec2 torso = cam->worldToScreenPoint({-0.095f, 0.5f, 0});
    RGBA vest = at(f, torso);
    EXPECT_GT(vest.r, 230);
    EXPECT_GT(vest.g, 140);
    EXPECT_LT(vest.b, 110);
    glm::vec2 grass = cam->worldToScreenPoint({-1.5f, -0.1f, 0});
    RGBA g = at(f, grass);
    EXPECT_GT(g.g, g.r + 40);
}

TEST_F(Samples, UiPanel) {
    PixelImage f = load("ui-panel");
    ASSERT_FALSE(f.empty());
    auto centre = [&](const char* path) {
        GameObject* g = engine.find(path);
        EXPECT_TRUE(g) << path;
        return g ? g->getComponent<RectTransform>()->screenCenter() : glm::vec2(0, 0);
    };
    // Card inside the panel's frame; a live green button; the disabled grey one.
    RGBA card = at(f, centre("Panel") + glm::vec2(0, 150));
    EXPECT_TRUE(near(card, {0xff, 0xf8, 0xe6}, 16)) << card.r << "," << card.g << "," << card.b;
    GameObject* magnet = engine.find("Magnet");
    ASSERT_TRUE(magnet);
    RGBA live = at(f, magnet->getComponent<RectTransform>()->screenCorners()[0] + glm::vec2(12, -12));
    EXPECT_GT(live.g, live.r + 40);
    GameObject* coins = engine.find("Coins");
    RGBA off = at(f, coins->getComponent<RectTransform>()->screenCorners()[0] + glm::vec2(12, -12));
    EXPECT_NEAR(off.r, off.g, 12);
    // The experience bar is filled from the left to 60 %.
    auto* bar = engine.find("LevelProgress")->getComponent<RectTransform>();
    glm::vec2 left = bar->screenCorners()[0] * 0.8f + bar->screenCorners()[2] * 0.2f;
    glm::vec2 right = bar->screenCorners()[0] * 0.2f + bar->screenCorners()[2] * 0.8f;
    EXPECT_GT(at(f, left).r, 180);
    EXPECT_LT(at(f, right).r, 120);
}

TEST_F(Samples, WorldSpaceHealthBar) {
    PixelImage f = load("health-bar");
    ASSERT_FALSE(f.empty());
    auto* bar = engine.find("HealthBar")->getComponent<RectTransform>();
    const glm::vec2* c = bar->screenCorners();
    // The bar hangs over the beetle and shows 70 % in red, the rest the dark frame.
    EXPECT_LT(c[3].y, f.height / 2);
    glm::vec2 mid = (c[0] + c[3]) * 0.5f;
    glm::vec2 filled = mid + (c[1] - c[0]) * 0.15f;
    glm::vec2 empty = mid + (c[1] - c[0]) * 0.9f;
    RGBA red = at(f, filled), dark = at(f, empty);
    EXPECT_GT(red.r, 180);
    EXPECT_LT(red.g, 100);
    EXPECT_LT(dark.r, 90);
}

}  // namespace
