// The compositor blends long runs of pixels several at a time: every run must come out exactly as
// the same pixels drawn one by one, whatever its length, alpha, colour or the frame under it.

#include "platform/render/Compositor.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(Compositor, RunsBlendToTheSamePixelsAsSinglePixels) {
    std::mt19937 random(7);
    for (int length : {1, 3, 4, 5, 8, 13, 64, 257}) {
        // Translucent pixels of every alpha (1..254 in turn) and random colours, over a frame of
        // random colours; one row drawn whole, the other pixel by pixel.
        PixelImage row(length, 1, 0);
        for (int x = 0; x < length; ++x) {
            uint32_t a = 1 + uint32_t(x * 37 % 254);
            row.pixels[size_t(x)] = a << 24 | (random() & 0xffffffu);
        }
        PixelImage under(length, 1, 0);
        for (uint32_t& p : under.pixels) p = 0xff000000u | (random() & 0xffffffu);
        Compositor whole(length, 1), single(length, 1);
        whole.draw(SpanImage(under), 0, 0, Color::white());
        single.draw(SpanImage(under), 0, 0, Color::white());
        whole.draw(SpanImage(row), 0, 0, Color::white());
        for (int x = 0; x < length; ++x) {
            PixelImage one(1, 1, row.pixels[size_t(x)]);
            single.draw(SpanImage(one), x, 0, Color::white());
        }
        for (int x = 0; x < length; ++x)
            ASSERT_EQ(whole.frame().pixels[size_t(x)], single.frame().pixels[size_t(x)])
                << "run of " << length << ", pixel " << x;
    }
}

TEST(Compositor, ATranslucentFillBlendsEveryPixelAlike) {
    for (float alpha : {0.1f, 0.5f, 0.93f}) {
        Compositor frame(11, 1), dot(1, 1);
        frame.clear({0.2f, 0.6f, 0.9f, 1});
        dot.clear({0.2f, 0.6f, 0.9f, 1});
        frame.fill(0, 0, 11, 1, {1, 0.5f, 0, alpha});
        dot.fill(0, 0, 1, 1, {1, 0.5f, 0, alpha});
        for (uint32_t p : frame.frame().pixels) EXPECT_EQ(p, dot.frame().pixels[0]) << alpha;
        EXPECT_NE(dot.frame().pixels[0], 0xff3399e6u) << "the fill changed nothing at " << alpha;
    }
}

// A deferred compositor leaves out what later opaque draws cover: the frame must come out the same
// as drawing everything at once, for pictures big enough to be cut into pieces (opaque blocks,
// see-through holes, translucent edges), crops, tints, fills, and places half off the frame.
TEST(Compositor, DeferredDrawingGivesTheSameFrameAsDrawingAtOnce) {
    std::mt19937 random(11);
    auto picture = [&](int w, int h) {
        PixelImage p(w, h, 0);
        int kind = int(random() % 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t a = 255;
                if (kind == 1 && (x / 20 + y / 20) % 3 == 0) a = 0;          // holes
                if (kind == 2 && y < h / 3) a = uint32_t(y * 255 / (h / 3 + 1));  // a soft top edge
                if (x == 0 || random() % 97 == 0) a = random() % 256;
                p.at(x, y) = a << 24 | (random() & 0xffffffu);
            }
        return p;
    };
    for (int scene = 0; scene < 12; ++scene) {
        Compositor now(200, 150), later(200, 150, true);
        std::vector<SpanImage> images;
        for (int i = 0; i < 8; ++i) images.emplace_back(picture(10 + int(random() % 180), 10 + int(random() % 140)), 32);
        Color clear{0.1f, 0.2f, 0.3f, 1};
        for (int frame = 0; frame < 2; ++frame) {  // the second frame starts from the first's pixels
            now.clear(clear), later.clear(clear);
            for (int d = 0; d < 14; ++d) {
                const SpanImage& img = images[random() % images.size()];
                int x = int(random() % 260) - 60, y = int(random() % 210) - 60;
                Color tint = random() % 4 == 0 ? Color{0.5f, 1, 0.7f, random() % 2 ? 1.0f : 0.6f} : Color::white();
                if (random() % 5 == 0) {
                    Color c{0.9f, 0.4f, 0.1f, random() % 2 ? 1.0f : 0.45f};
                    float x1 = float(x + int(random() % 120)), y1 = float(y + int(random() % 90));
                    now.fill(float(x), float(y), x1, y1, c), later.fill(float(x), float(y), x1, y1, c);
                } else if (random() % 4 == 0) {
                    int sx = int(random() % 40) - 5, sy = int(random() % 40) - 5, sw = int(random() % 120), sh = int(random() % 100);
                    now.draw(img, x, y, sx, sy, sw, sh, tint), later.draw(img, x, y, sx, sy, sw, sh, tint);
                } else {
                    now.draw(img, x, y, tint), later.draw(img, x, y, tint);
                }
            }
            later.flush();
            ASSERT_EQ(now.frame().pixels, later.frame().pixels) << "scene " << scene << ", frame " << frame;
        }
    }
}

TEST(Compositor, WhatAnOpaqueDrawCoversIsNotDrawnNorCleared) {
    Compositor frame(128, 96, true);
    SpanImage glass(PixelImage(100, 80, 0x80ff0000u)), wall(PixelImage(128, 96, 0xff00ff00u));
    frame.clear({0, 0, 1, 1});
    frame.draw(glass, 10, 10, Color::white());
    frame.fill(0, 0, 50, 50, {1, 1, 1, 0.5f});
    frame.draw(wall, 0, 0, Color::white());
    frame.flush();
    EXPECT_EQ(frame.counts().drawn, 128.0 * 96);
    EXPECT_EQ(frame.counts().blended, 0.0);
    for (uint32_t p : frame.frame().pixels) ASSERT_EQ(p, 0xff00ff00u);
}

} // namespace
