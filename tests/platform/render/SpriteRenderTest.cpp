#include "RenderFixture.h"

#include <glm/gtc/quaternion.hpp>

namespace {

class SpriteRender : public RenderFixture {};

TEST_F(SpriteRender, DrawsTintedSvgAtItsWorldSize) {
    // 100 SVG units at 100 px per world unit and 100 screen px per unit: 100 px on screen.
    auto red = Sprite::fromSvg(svgSquare("#ff0000"), "red");
    SpriteRenderer* r = addSprite("Red", red);
    r->color = {1, 1, 1, 1};
    PixelImage frame = renderer->capture();
    ASSERT_EQ(frame.width, 320);
    EXPECT_TRUE(near(rgb(frame.at(160, 90)), {255, 0, 0}));
    EXPECT_TRUE(near(rgb(frame.at(112, 90)), {255, 0, 0}));   // inside the left edge (110..210)
    EXPECT_TRUE(near(rgb(frame.at(105, 90)), {0, 0, 0}));     // outside
    r->color = {0, 1, 1, 1};                                    // tint multiplies: red x cyan = black
    frame = renderer->capture();
    EXPECT_TRUE(near(rgb(frame.at(160, 90)), {0, 0, 0}));
    r->color = {1, 1, 1, 0.5f};
    frame = renderer->capture();
    EXPECT_TRUE(near(rgb(frame.at(160, 90)), {128, 0, 0}));
}

TEST_F(SpriteRender, SortsByOrderThenFartherFirst) {
    auto red = Sprite::fromSvg(svgSquare("#ff0000"), "red");
    auto blue = Sprite::fromSvg(svgSquare("#0000ff"), "blue");
    SpriteRenderer* a = addSprite("A", red, {0, 0, 0});
    SpriteRenderer* b = addSprite("B", blue, {0, 0, 5});
    // Same order: the nearer (smaller z) red one is on top.
    EXPECT_TRUE(near(rgb(renderer->capture().at(160, 90)), {255, 0, 0}));
    b->sortingOrder = 1;
    EXPECT_TRUE(near(rgb(renderer->capture().at(160, 90)), {0, 0, 255}));
    b->visible = false;
    EXPECT_TRUE(near(rgb(renderer->capture().at(160, 90)), {255, 0, 0}));
    a->setEnabled(false);
    EXPECT_TRUE(near(rgb(renderer->capture().at(160, 90)), {0, 0, 0}));
}

TEST_F(SpriteRender, NegativeScaleMirrorsAndRotationTurns) {
    // Left half red, right half blue.
    auto halves = Sprite::fromSvg(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\"><rect width=\"50\" height=\"50\" fill=\"#ff0000\"/>"
        "<rect x=\"50\" width=\"50\" height=\"50\" fill=\"#0000ff\"/></svg>",
        "halves");
    SpriteRenderer* r = addSprite("Halves", halves);
    PixelImage f = renderer->capture();
    EXPECT_TRUE(near(rgb(f.at(130, 90)), {255, 0, 0}));
    EXPECT_TRUE(near(rgb(f.at(190, 90)), {0, 0, 255}));
    r->transform()->localScale = {-1, 1, 1};
    f = renderer->capture();
    EXPECT_TRUE(near(rgb(f.at(130, 90)), {0, 0, 255}));
    EXPECT_TRUE(near(rgb(f.at(190, 90)), {255, 0, 0}));
    r->transform()->localScale = {1, 1, 1};
    r->flipX = true;
    EXPECT_TRUE(near(rgb(renderer->capture().at(130, 90)), {0, 0, 255}));
    r->flipX = false;
    // A quarter turn anticlockwise in the world puts the left (red) half at the bottom of the screen.
    r->transform()->setLocalAngleZ(90);
    f = renderer->capture();
    EXPECT_TRUE(near(rgb(f.at(160, 120)), {255, 0, 0}));
    EXPECT_TRUE(near(rgb(f.at(160, 60)), {0, 0, 255}));
}

TEST_F(SpriteRender, PivotFromSvgPlacesThePicture) {
    auto footed = Sprite::fromSvg(svgSquare("#00ff00", 100, "data-pivot=\"0.5 0\""), "footed");
    EXPECT_EQ(footed->pivot(), glm::vec2(0.5f, 0));
    addSprite("Footed", footed);
    PixelImage f = renderer->capture();
    EXPECT_TRUE(near(rgb(f.at(160, 85)), {0, 255, 0}));   // above the origin
    EXPECT_TRUE(near(rgb(f.at(160, 95)), {0, 0, 0}));     // below it: nothing
}

TEST_F(SpriteRender, RasterisesOncePerSizeAndReusesIt) {
    auto s = Sprite::fromSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><circle cx=\"50\" cy=\"50\" r=\"45\" fill=\"#ffca28\"/></svg>", "coin");
    SpriteRenderer* r = addSprite("Coin", s);
    uint64_t before = Sprite::rasterisationCount();
    renderer->drawNow();
    EXPECT_EQ(Sprite::rasterisationCount(), before + 1);
    renderer->drawNow();
    r->transform()->setLocalAngleZ(30);  // a turned copy comes from the same raster
    renderer->drawNow();
    EXPECT_EQ(Sprite::rasterisationCount(), before + 1);
    r->transform()->localScale = {2, 2, 1};
    renderer->drawNow();
    EXPECT_EQ(Sprite::rasterisationCount(), before + 2);
}

TEST_F(SpriteRender, CameraMapsScreenAndWorld) {
    cameraObject->transform().localPosition = {3, 1, -10};
    glm::vec3 w = camera->screenToWorldPoint({160, 90});
    EXPECT_NEAR(w.x, 3, 1e-4);
    EXPECT_NEAR(w.y, 1, 1e-4);
    w = camera->screenToWorldPoint({0, 0});  // top left
    EXPECT_NEAR(w.x, 3 - 1.6f, 1e-4);
    EXPECT_NEAR(w.y, 1 + 0.9f, 1e-4);
    glm::vec2 s = camera->worldToScreenPoint({4, 0, 0});
    EXPECT_NEAR(s.x, 260, 1e-3);
    EXPECT_NEAR(s.y, 190, 1e-3);
    Ray ray = camera->screenPointToRay({160, 90});
    EXPECT_NEAR(ray.origin.z, -10, 1e-4);
    EXPECT_EQ(ray.direction, glm::vec3(0, 0, 1));
}

}  // namespace

namespace {

// With no accelerated renderer (SDL's dummy video driver here), a window is drawn by the same
// compositor as a headless frame.
TEST(WindowBackend, SoftwareWindowDrawsLikeAHeadlessFrame) {
    Log::setEcho(false);
    Engine engine{CANOPY_ASSET_DIR};
    BackendOptions o;
    o.kind = BackendOptions::Kind::Window;
    o.width = 320, o.height = 180;
    std::string error;
    auto backend = makeBackend(o, error);
    if (!backend) GTEST_SKIP() << "no video driver: " << error;
    if (backend->describe() != "window, software compositor") GTEST_SKIP() << "an accelerated renderer: " << backend->describe();
    RenderSystem* rs = engine.addSystem(std::make_unique<RenderSystem>(std::move(backend), false));
    GameObject* cam = engine.createObject("Main Camera");
    cam->addComponent<Camera>()->orthographicSize = 0.9f;
    GameObject* g = engine.createObject("Red");
    g->addComponent<SpriteRenderer>()->setSprite(Sprite::fromSvg(svgSquare("#ff0000"), "red"));
    engine.runFrame(1.0f / 60.0f);  // drawn and presented
    PixelImage f = rs->capture();
    ASSERT_EQ(f.width, 320);
    EXPECT_TRUE(near(rgb(f.at(160, 90)), {255, 0, 0}));
    Log::setEcho(true);
}

}  // namespace

namespace {

// A window without an accelerated renderer gets its frames drawn straight into its pixels: what
// it shows, read back after the present, is the headless frame of the same draws.
TEST(WindowBackend, APresentedSoftwareWindowHoldsTheHeadlessFrame) {
    Log::setEcho(false);
    Engine engine{CANOPY_ASSET_DIR};
    BackendOptions o;
    o.kind = BackendOptions::Kind::Window;
    o.width = 320, o.height = 180;
    std::string error;
    auto window = makeBackend(o, error);
    if (!window) GTEST_SKIP() << "no video driver: " << error;
    if (window->describe() != "window, software compositor") GTEST_SKIP() << "an accelerated renderer: " << window->describe();
    o.kind = BackendOptions::Kind::Headless;
    auto headless = makeBackend(o, error);
    ASSERT_TRUE(headless) << error;
    auto red = Sprite::fromSvg(svgSquare("#ff0000"), "red");
    for (RenderBackend* b : {window.get(), headless.get()}) {
        for (int frame = 0; frame < 2; ++frame) {  // the second draws over the first's pixels
            b->begin({0.1f, 0.2f, 0.3f, 1});
            b->draw(DrawCommand::rect(red.get(), {20.0f + float(frame) * 30, 10}, {200, 150}, Color::white()));
            b->draw(DrawCommand::rect(nullptr, {0, 100}, {320, 180}, {1, 1, 1, 0.4f}));
            b->draw(DrawCommand::rect(red.get(), {250, 40}, {300, 90}, {0.2f, 1, 1, 0.7f}));
            b->end(true);
        }
    }
    PixelImage shown, expected;
    ASSERT_TRUE(window->readPixels(shown));
    ASSERT_TRUE(headless->readPixels(expected));
    ASSERT_EQ(shown.width, 320);
    EXPECT_TRUE(shown.pixels == expected.pixels);
    EXPECT_TRUE(near(rgb(shown.at(100, 50)), {255, 0, 0}));
    Log::setEcho(true);
}

}  // namespace
