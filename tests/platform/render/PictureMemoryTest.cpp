// What the picture caches hold: plain filled rectangles are filled, not rasterised; a big raster
// is let go once its picture is made, unless the sprite keeps needing it; the cache bound holds.

#include "RenderFixture.h"

namespace {

std::string svgDisc(const char* fill) {
    return cat("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><circle cx=\"50\" cy=\"50\" r=\"48\" fill=\"", fill,
               "\"/></svg>");
}

class PictureMemory : public RenderFixture {};

TEST_F(PictureMemory, SolidArtIsFilledAtAnySizeAndOtherArtIsNot) {
    struct Case {
        const char* svg;
        uint32_t solid;
    };
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#ffffff"/></svg>)", 0xffffffffu},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20"><rect width="40" height="20" fill="#336699"/></svg>)", 0xff336699u},
        // Not edge to edge, not opaque, not one colour:
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="50" height="100" fill="#ffffff"/></svg>)", 0},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#ffffff" fill-opacity="0.5"/></svg>)", 0},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="50" height="50" fill="#f00"/><rect x="50" width="50" height="50" fill="#00f"/></svg>)", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Sprite::fromSvg(c.svg, "case")->solidColour(), c.solid) << c.svg;

    // A tinted block of soil thirty screens' worth of pixels across: filled, nothing kept.
    auto block = Sprite::fromSvg(cases[0].svg, "block");
    SpriteRenderer* r = addSprite("Soil", block);
    r->transform()->localScale = {60, 40, 1};  // 6000 x 4000 px
    r->color = {0.5f, 0.25f, 0, 1};
    uint64_t before = Sprite::rasterisationCount();
    PixelImage f = renderer->capture();
    EXPECT_EQ(Sprite::rasterisationCount(), before);
    EXPECT_TRUE(near(rgb(f.at(10, 10)), {128, 64, 0}));
    EXPECT_LT(renderer->lastStats().cachedBytes, size_t(64) << 10);

    // Half of it not covered: drawn from its raster, and the bare half stays black.
    auto half = Sprite::fromSvg(cases[2].svg, "half");
    r->setSprite(half);
    r->transform()->localScale = {1, 1, 1};
    f = renderer->capture();
    EXPECT_TRUE(near(rgb(f.at(130, 90)), {128, 64, 0}));
    EXPECT_TRUE(near(rgb(f.at(190, 90)), {0, 0, 0}));
}

TEST_F(PictureMemory, ABigRasterGoesOnceItsPictureIsMadeUnlessTheSpriteNeedsItAgain) {
    auto disc = Sprite::fromSvg(svgDisc("#2e7d32"), "disc");
    SpriteRenderer* r = addSprite("Disc", disc);
    r->transform()->localScale = {6, 6, 1};  // 600 x 600 px: a 1.4 MB raster
    const size_t raster = size_t(600) * 600 * 4;
    uint64_t before = Sprite::rasterisationCount();
    PixelImage f = renderer->capture();
    EXPECT_TRUE(near(rgb(f.at(160, 90)), {0x2e, 0x7d, 0x32}));
    EXPECT_EQ(Sprite::rasterisationCount(), before + 1);
    // Only the drawn picture is left, and it holds the disc's pixels, not its transparent corners.
    EXPECT_LT(renderer->lastStats().cachedBytes, raster * 9 / 10);
    renderer->drawNow();
    EXPECT_EQ(Sprite::rasterisationCount(), before + 1);

    // Turned, it needs the raster again, once; from then on the sprite keeps it.
    r->transform()->setLocalAngleZ(30);
    renderer->drawNow();
    EXPECT_EQ(Sprite::rasterisationCount(), before + 2);
    for (float angle : {45.0f, 60.0f, 90.0f}) {
        r->transform()->setLocalAngleZ(angle);
        renderer->drawNow();
    }
    EXPECT_EQ(Sprite::rasterisationCount(), before + 2);
}

TEST(PictureCache, StaysWithinItsBoundWhenEveryFrameDrawsNewArt) {
    Log::setEcho(false);
    Engine engine{CANOPY_ASSET_DIR};
    BackendOptions o;
    o.width = 320, o.height = 180;
    o.cacheBytes = size_t(2) << 20;
    std::string error;
    auto backend = makeBackend(o, error);
    ASSERT_TRUE(backend) << error;
    RenderSystem* rs = engine.addSystem(std::make_unique<RenderSystem>(std::move(backend), false));
    GameObject* cam = engine.createObject("Main Camera");
    cam->addComponent<Camera>()->orthographicSize = 0.9f;
    GameObject* g = engine.createObject("Art");
    auto* r = g->addComponent<SpriteRenderer>();
    g->transform().localScale = {4, 4, 1};  // 400 x 400 px, about 0.5 MB a picture
    size_t most = 0;
    for (int i = 0; i < 12; ++i) {
        r->setSprite(Sprite::fromSvg(svgDisc(i % 2 ? "#ff0000" : "#0000ff"), cat("art", i)));
        rs->drawNow();
        most = std::max(most, rs->lastStats().cachedBytes);
    }
    // The bound, plus at most the one frame's own picture.
    EXPECT_LE(most, o.cacheBytes + (size_t(1) << 20));
    EXPECT_GT(most, o.cacheBytes / 2) << "the cache let go of pictures it was allowed to keep";
    Log::setEcho(true);
}

}  // namespace
