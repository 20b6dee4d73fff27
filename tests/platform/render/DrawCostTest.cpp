// What the software renderer is asked to draw: pictures cut into the pieces that show, opaque
// pieces copied without blending, and a frame that comes out exactly as with every picture
// blended whole.

#include "RenderFixture.h"
#include "platform/render/CoverGrid.h"


namespace {

// A strip like a parallax layer: clear sky over a wavy, antialiased hill, with a see-through pond.
const char* const hillSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="240">
<path d="M0 140 C120 60 220 180 330 110 S520 70 600 130 L600 240 L0 240 Z" fill="#3d7a45"/>
<ellipse cx="300" cy="210" rx="60" ry="14" fill="#4fc3f7" fill-opacity="0.5"/></svg>)svg";

// Every visible pixel in exactly one piece, opaque pieces fully opaque, pieces inside the picture.
void expectExactCover(const PixelImage& image, const std::vector<PixelOps::Piece>& pieces) {
    PixelImage count(image.width, image.height, 0);
    for (const PixelOps::Piece& p : pieces) {
        ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.width > 0 && p.height > 0 && p.x + p.width <= image.width && p.y + p.height <= image.height);
        for (int y = p.y; y < p.y + p.height; ++y)
            for (int x = p.x; x < p.x + p.width; ++x) {
                ++count.at(x, y);
                if (p.opaque) {
                    ASSERT_EQ(image.at(x, y) >> 24, 255u) << x << "," << y;
                }
            }
    }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            ASSERT_LE(count.at(x, y), 1u) << x << "," << y;
            if (image.at(x, y) >> 24) {
                ASSERT_EQ(count.at(x, y), 1u) << x << "," << y;
            }
        }
}

TEST(PicturePieces, KeepOnlyWhatShowsAndCopyWhatIsOpaque) {
    using Piece = PixelOps::Piece;
    PixelImage clear(300, 200, 0);
    EXPECT_TRUE(PixelOps::pieces(clear, 64).empty());

    // Opaque tiles join into one rectangle, however many tiles it spans.
    PixelImage solid(300, 200, 0xff336699u);
    EXPECT_EQ(PixelOps::pieces(solid, 64), (std::vector<Piece>{{0, 0, 300, 200, true}}));

    // A small sprite: one piece, its transparent margins trimmed; one translucent pixel makes it blend.
    PixelImage sprite(40, 30, 0);
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 33; ++x) sprite.at(x, y) = 0xffff0000u;
    EXPECT_EQ(PixelOps::pieces(sprite, 64), (std::vector<Piece>{{10, 5, 23, 20, true}}));
    sprite.at(12, 6) = 0x80ff0000u;  // rows below it stay a band to copy
    EXPECT_EQ(PixelOps::pieces(sprite, 64), (std::vector<Piece>{{10, 5, 23, 2, false}, {10, 7, 23, 18, true}}));
    for (int y = 5; y < 25; ++y) sprite.at(20, y) = 0x80ff0000u;  // no opaque row left: blended whole
    EXPECT_EQ(PixelOps::pieces(sprite, 64), (std::vector<Piece>{{10, 5, 23, 20, false}}));

    // A strip: nothing for the sky, the hill's body copied, only its outline and the pond blended.
    PixelImage hill = Sprite::fromSvg(hillSvg, "hill")->rasterise(600, 240);
    std::vector<Piece> pieces = PixelOps::pieces(hill, 64);
    expectExactCover(hill, pieces);
    double area = 0, blended = 0, visible = 0;
    for (const Piece& p : pieces) area += p.width * p.height, blended += p.opaque ? 0 : p.width * p.height;
    for (uint32_t p : hill.pixels) visible += (p >> 24) != 0;
    EXPECT_LT(area, visible * 1.15);
    EXPECT_LT(blended, visible * 0.35);
    EXPECT_LT(pieces.size(), size_t(60));
}

TEST(CoverGrid, LeavesOutOnlyWhatLaterOpaqueCopiesCoverWhole) {
    CoverGrid grid(100, 60, 8);  // the last column and row of cells are cut by the frame's edge
    EXPECT_EQ(grid.visible({-10, -10, 30, 20}), (PixelRect{0, 0, 20, 10}));  // clipped to the frame
    EXPECT_TRUE(grid.visible({100, 0, 10, 10}).empty());

    grid.cover({0, 30, 100, 30});  // the lower half, to the frame's edges
    grid.cover({3, 3, 10, 10});    // inside no whole cell: covers nothing
    struct Case {
        PixelRect r, shown;
    };
    const Case cases[] = {
        {{10, 40, 20, 10}, {}},                   // under the lower half
        {{10, 20, 20, 30}, {10, 20, 20, 12}},     // keeps its top, to the cell boundary past 30
        {{0, 0, 100, 60}, {0, 0, 100, 32}},
        {{4, 4, 6, 6}, {4, 4, 6, 6}},             // the small copy covered nothing
    };
    for (const Case& c : cases) EXPECT_EQ(grid.visible(c.r), c.shown) << c.r.x << "," << c.r.y;
    EXPECT_FALSE(grid.allCovered());
    grid.cover({0, 0, 100, 31});  // with the lower half, covers the cells of rows 24-31 only in two parts
    EXPECT_FALSE(grid.allCovered());
    grid.cover({0, 0, 100, 32});
    EXPECT_TRUE(grid.allCovered());
    EXPECT_TRUE(grid.visible({0, 0, 100, 60}).empty());

    // Bands: a covered patch on the left of a row leaves three bands of a wall behind it.
    CoverGrid wall(40, 40, 8);
    wall.cover({0, 16, 24, 8});
    std::vector<PixelRect> bands;
    wall.visibleBands({0, 0, 40, 40}, bands);
    EXPECT_EQ(bands, (std::vector<PixelRect>{{0, 0, 40, 16}, {24, 16, 16, 8}, {0, 24, 40, 16}}));
}

// Draws the same commands on SDL's software renderer, pictures cut or whole.
struct SoftwareFrame {
    std::unique_ptr<RenderBackend> backend;
    explicit SoftwareFrame(bool whole, bool rendererScales = false) {
        BackendOptions o;
        o.kind = BackendOptions::Kind::Software;
        o.width = 320, o.height = 180;
        o.wholePictures = whole;
        o.rendererScales = rendererScales;
        std::string error;
        backend = makeBackend(o, error);
        EXPECT_TRUE(backend) << error;
    }
    PixelImage draw(const std::vector<DrawCommand>& commands) {
        std::vector<const DrawCommand*> all;
        for (const DrawCommand& c : commands) all.push_back(&c);
        backend->prefetch(all);
        backend->begin(Color::fromHex(0x202830));
        for (const DrawCommand& c : commands) backend->draw(c);
        PixelImage frame;
        EXPECT_TRUE(backend->readPixels(frame));
        backend->end(false);
        return frame;
    }
};

TEST(SoftwareRenderer, CutPicturesDrawTheSameFrameWithLessBlending) {
    Log::setEcho(false);
    auto hill = Sprite::fromSvg(hillSvg, "hill");
    auto sky = Sprite::fromSvg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="200" gradientUnits="userSpaceOnUse"><stop offset="0%" stop-color="#4fc3f7"/>
<stop offset="100%" stop-color="#e1f5fe"/></linearGradient></defs><rect width="400" height="200" fill="url(#g)"/></svg>)svg", "sky");
    auto light = Sprite::fromSvg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200">
<defs><radialGradient id="s" cx="40" cy="20" r="260" gradientUnits="userSpaceOnUse"><stop offset="0%" stop-color="#fff59d" stop-opacity="0.7"/>
<stop offset="100%" stop-color="#ffe082" stop-opacity="0"/></radialGradient></defs><rect width="400" height="200" fill="url(#s)"/></svg>)svg", "light");
    auto coin = Sprite::fromSvg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><circle cx="20" cy="20" r="12" fill="#ffc107"/></svg>)svg", "coin");
    auto bar = Sprite::fromSvg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="20"><rect width="100" height="20" rx="6" fill="#e53935"/></svg>)svg", "bar");

    std::vector<DrawCommand> frame;
    frame.push_back(DrawCommand::rect(sky.get(), {-40, -10}, {360, 190}, Color::white()));
    frame.push_back(DrawCommand::rect(hill.get(), {-130, 40}, {470, 280}, Color::white()));                   // half off screen
    frame.push_back(DrawCommand::rect(hill.get(), {10, 70}, {610, 310}, {0.8f, 0.9f, 1.0f, 1.0f}));           // tinted, baked
    frame.push_back(DrawCommand::rect(coin.get(), {100, 100}, {140, 140}, Color::white()));
    DrawCommand fading = DrawCommand::rect(coin.get(), {120, 100}, {160, 140}, {1, 1, 1, 0.5f});             // see-through
    fading.volatileTint = true;
    frame.push_back(fading);
    DrawCommand ghost = DrawCommand::rect(sky.get(), {200, 20}, {300, 70}, {1, 1, 1, 0.4f});                   // opaque art, faded
    ghost.volatileTint = true;
    frame.push_back(ghost);
    DrawCommand part = DrawCommand::rect(bar.get(), {20, 20}, {80, 40}, Color::white());                     // 60 % of a bar
    part.uvMax = {0.6f, 1};
    frame.push_back(part);
    frame.push_back(DrawCommand::rect(nullptr, {250, 120}, {300, 160}, {0.1f, 0.2f, 0.3f, 1}));                // opaque fill
    frame.push_back(DrawCommand::rect(nullptr, {260, 130}, {310, 170}, {1, 1, 1, 0.3f}));                      // see-through fill
    frame.push_back(DrawCommand::rect(light.get(), {-40, -10}, {360, 190}, {1, 1, 1, 0.75f}));               // full-screen light

    SoftwareFrame whole(true), cut(false);
    PixelImage expected = whole.draw(frame), got = cut.draw(frame);
    ASSERT_EQ(expected.pixels.size(), got.pixels.size());
    int differ = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) differ += expected.pixels[i] != got.pixels[i];
    EXPECT_EQ(differ, 0);
    // The scene is really there: the sky at the top, the hill's green low down, the light's warmth top left.
    EXPECT_GT(rgb(got.at(300, 5)).b, 200);
    EXPECT_GT(rgb(got.at(160, 170)).g, rgb(got.at(160, 170)).r);
    EXPECT_GT(rgb(got.at(3, 3)).r, rgb(got.at(316, 5)).r);

    RenderStats w = whole.backend->stats(), c = cut.backend->stats();
    EXPECT_DOUBLE_EQ(w.pixelsBlended, w.pixelsDrawn - 50 * 40);  // only the opaque fill was not blended
    EXPECT_LT(c.pixelsBlended, w.pixelsBlended * 0.6);
    EXPECT_LT(c.pixelsDrawn, w.pixelsDrawn);
    EXPECT_GT(c.copies, w.copies);
    // Again from the prepared pieces: the same frame.
    got = cut.draw(frame);
    differ = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) differ += expected.pixels[i] != got.pixels[i];
    EXPECT_EQ(differ, 0);
}

// A renderer that scales and turns (accelerated): small pictures come from shared atlas pages
// and a run of them is one geometry call, however many coins and enemies are on screen.
TEST(ScalingRenderer, SmallSpritesAreBatchedAndLookTheSame) {
    Log::setEcho(false);
    auto coin = Sprite::fromSvg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><circle cx="20" cy="20" r="16" fill="#ffc107"/></svg>)svg", "coin");
    auto beetle = Sprite::fromSvg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40"><ellipse cx="30" cy="24" rx="26" ry="14" fill="#6a1b9a"/></svg>)svg", "beetle");
    auto ground = Sprite::fromSvg(svgSquare("#5d4037", 400), "ground");
    auto scene = [&](int coins) {
        std::vector<DrawCommand> frame;
        frame.push_back(DrawCommand::rect(ground.get(), {0, 120}, {320, 180}, Color::white()));
        for (int i = 0; i < coins; ++i) {
            float x = float(8 + (i * 37) % 290), y = float(10 + (i * 53) % 100);
            frame.push_back(DrawCommand::rect(i % 3 ? coin.get() : beetle.get(), {x, y}, {x + 24, y + 20}, Color::white()));
            if (i % 4 == 0) {  // turned a quarter: the quad's corners move round by one
                DrawCommand& c = frame.back();
                glm::vec2 first = c.corners[0];
                for (int k = 0; k < 3; ++k) c.corners[k] = c.corners[k + 1];
                c.corners[3] = first;
            }
        }
        return frame;
    };
    SoftwareFrame one(true, true), batched(false, true);
    std::vector<DrawCommand> few = scene(12), many = scene(48);
    PixelImage expected = one.draw(many), got = batched.draw(many);
    int callsMany = batched.backend->stats().copies;
    EXPECT_EQ(one.backend->stats().copies, 49);
    EXPECT_LE(callsMany, 3);  // the ground, then every small sprite from one atlas page
    batched.draw(few);
    EXPECT_EQ(batched.backend->stats().copies, callsMany);

    int differ = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i)
        if (!near(rgb(expected.pixels[i]), rgb(got.pixels[i]), 24)) ++differ;
    // Turned sprites are rasterised as triangles here and copied turned there: their outlines
    // land within a pixel of each other. A wrong atlas place or turn would move whole sprites.
    EXPECT_LT(differ, int(got.pixels.size()) / 50) << "pixels that differ by more than a shade";
    EXPECT_TRUE(near(rgb(got.at(8 + 12, 10 + 10)), {0x6a, 0x1b, 0x9a}, 24));  // the first beetle, turned
    EXPECT_EQ(rgb(got.at(45 + 12, 63 + 10)).r, rgb(expected.at(45 + 12, 63 + 10)).r);  // a coin
    EXPECT_TRUE(near(rgb(got.at(160, 170)), {0x5d, 0x40, 0x37}));
}

}  // namespace
