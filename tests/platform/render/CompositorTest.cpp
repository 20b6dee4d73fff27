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

} // namespace
