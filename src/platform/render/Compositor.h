#pragma once
// The headless frame's own compositor. Every picture it draws is already at its final size and
// angle, so drawing is copying: each row of a prepared picture is split into runs of transparent
// pixels (skipped), opaque pixels (copied) and translucent ones (blended), which is several times
// faster than SDL's software renderer blending every pixel.

#include "platform/core/Color.h"
#include "platform/render/PixelImage.h"

#include <cstdint>
#include <vector>

/// A picture ready to composite: premultiplied pixels and, per row, its runs.
class SpanImage {
public:
    explicit SpanImage(const PixelImage& straight);
    int width() const { return width_; }
    int height() const { return height_; }
    size_t bytes() const { return pixels_.size() * 4 + runs_.size() * sizeof(Run) + rowStart_.size() * 4; }

private:
    friend class Compositor;
    struct Run {
        uint32_t start;  // index in pixels_ of the run's first pixel
        uint16_t x, length;
        bool opaque;
    };
    int width_, height_;
    std::vector<uint32_t> pixels_;    // premultiplied 0xAARRGGBB, of the runs only: art is often half transparent
    std::vector<Run> runs_;           // of every row, in order
    std::vector<uint32_t> rowStart_;  // index of each row's first run; one more at the end
};

class Compositor {
public:
    Compositor(int width, int height) : frame_(width, height, 0xff000000u) {}
    int width() const { return frame_.width; }
    int height() const { return frame_.height; }
    void clear(Color c);
    /// Draws the part [sx, sx + sw) x [sy, sy + sh) of `image` with its top left at (x, y),
    /// multiplied by `tint` (white: as it is).
    void draw(const SpanImage& image, int x, int y, int sx, int sy, int sw, int sh, Color tint);
    void draw(const SpanImage& image, int x, int y, Color tint) { draw(image, x, y, 0, 0, image.width(), image.height(), tint); }
    /// A solid rectangle, blended (x0 <= x1, y0 <= y1, pixels).
    void fill(float x0, float y0, float x1, float y1, Color c);
    const PixelImage& frame() const { return frame_; }

private:
    PixelImage frame_;  // opaque
};
