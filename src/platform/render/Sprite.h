#pragma once
// A picture the renderer can draw: SVG art, rasterised on demand at the pixel size the screen
// needs, or fixed pixels (PNG files, downloaded pictures, rendered text).
//
// Sizes: one SVG unit (or one PNG pixel) is 1/pixelsPerUnit world units; 100 by default, so a
// 110-unit-tall SVG is a 1.1-unit hero. The root <svg> element may carry
//   data-pivot="0.5 0"        the pivot, fractions of the picture from its bottom left (default centre)
//   data-border="l b r t"     nine-slice borders in SVG units
//   data-ppu="100"            pixels per world unit
// In a data file a sprite field names its file under assets/: "sprite": "sprites/hero/head.svg".

#include "platform/render/PixelImage.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

class Sprite {
public:
    /// A sprite from SVG text; null and an error line naming `name` when it does not parse.
    static std::shared_ptr<Sprite> fromSvg(const std::string& svgText, const std::string& name);
    /// A sprite of fixed pixels (PNG files, downloads, text).
    static std::shared_ptr<Sprite> fromPixels(PixelImage pixels, const std::string& name, float pixelsPerUnit = 100,
                                              glm::vec2 pivot = {0.5f, 0.5f});
    /// A sprite from an encoded picture (PNG, JPEG) in memory; null and an error line if it cannot be read.
    static std::shared_ptr<Sprite> fromEncoded(const void* data, size_t size, const std::string& name,
                                               float pixelsPerUnit = 100, glm::vec2 pivot = {0.5f, 0.5f});
    /// Reads assets/<path> (.svg or .png); null and an error line when missing or broken.
    static std::shared_ptr<Sprite> load(const std::string& assetPath);

    const std::string& name() const { return name_; }
    /// Size of the picture in its own pixels (SVG units).
    glm::vec2 pixelSize() const { return pixelSize_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    glm::vec2 worldSize() const { return pixelSize_ / pixelsPerUnit_; }
    /// 0..1 from the bottom left.
    glm::vec2 pivot() const { return pivot_; }
    /// Nine-slice borders in own pixels: left, bottom, right, top. All zero: not sliceable.
    glm::vec4 border() const { return border_; }
    bool isVector() const { return !svg_.empty(); }
    /// Unique for the life of the process, unlike an address; caches key on it.
    uint64_t serial() const { return serial_; }

    /// The picture at w x h pixels: SVG art is rasterised (kept in aspect, centred), fixed
    /// pixels returned as they are when the size matches and resampled otherwise.
    PixelImage rasterise(int width, int height) const;
    /// The fixed pixels (empty for SVG sprites).
    const PixelImage& pixels() const { return pixels_; }
    /// SVG art that is one opaque colour edge to edge: that colour (0xAARRGGBB), else 0.
    uint32_t solidColour() const { return solidColour_; }

    /// SVG rasterisations done by every sprite since start-up (benchmarks and tests read it).
    static uint64_t rasterisationCount();

    void setPivot(glm::vec2 p) { pivot_ = p; }
    void setBorder(glm::vec4 b) { border_ = b; }

private:
    Sprite() = default;
    std::string name_;
    std::string svg_;
    PixelImage pixels_;
    glm::vec2 pixelSize_{0, 0};
    float pixelsPerUnit_ = 100;
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec4 border_{0, 0, 0, 0};
    uint64_t serial_ = 0;
    uint32_t solidColour_ = 0;
};
