#pragma once
// CPU-side pictures and the resampling the renderer does on them: scaling, rotating, tinting,
// nine-slicing and radial masks. The software renderer draws fastest when every picture is
// already at its final size and angle, so these prepare such copies; they know nothing of SDL.

#include "platform/core/Color.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

/// Pixels as 0xAARRGGBB, straight (not premultiplied) alpha, rows top to bottom.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    PixelImage() = default;
    PixelImage(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    size_t bytes() const { return pixels.size() * 4; }
};

/// How a source picture becomes one drawn picture.
struct PixelTransform {
    glm::vec2 uvMin{0, 0}, uvMax{1, 1};  // part of the source, 0..1 from the top left
    int width = 0, height = 0;           // size of that part once drawn, before rotation, px
    float angle = 0;                     // degrees, clockwise on screen
    bool flipX = false, flipY = false;
    Color tint;                          // multiplied in
};

namespace PixelOps {

/// Resamples `src` by `t` (bilinear, in premultiplied space, halving first when shrinking a lot).
/// The result is the bounding box of the rotated picture; its centre is the picture's centre.
PixelImage transform(const PixelImage& src, const PixelTransform& t);

/// Nine-slice: corners keep their size (times `borderScale`), edges and centre stretch to w x h.
/// `border` is left, bottom, right, top in source pixels.
PixelImage slice(const PixelImage& src, glm::vec4 border, int width, int height, float borderScale);

/// Clears what a radial fill of `amount` (0..1) hides; `origin` 0 bottom, 1 right, 2 top, 3 left.
void radialMask(PixelImage& image, float amount, int origin, bool clockwise);

/// Multiplies every pixel by `tint`.
void tint(PixelImage& image, Color tint);

/// A rectangle of a picture worth drawing on its own.
struct Piece {
    int x = 0, y = 0, width = 0, height = 0;
    bool opaque = false;  // every pixel's alpha is 255: it can be copied without blending
    bool operator==(const Piece&) const = default;
};

/// The parts of `image` a software renderer should draw: a picture with more than `tile` x
/// `tile` pixels is cut into tiles of about that size; fully transparent tiles are dropped,
/// the others trimmed to their visible pixels, and neighbouring opaque tiles joined into larger
/// rectangles. A smaller picture comes back as one piece trimmed of its transparent margins.
/// Drawn at their places, the pieces give exactly the picture blended whole.
std::vector<Piece> pieces(const PixelImage& image, int tile);

}  // namespace PixelOps
