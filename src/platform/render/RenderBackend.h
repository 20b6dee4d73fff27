#pragma once
// Where draw commands go: the SDL renderer (a window, or a headless software frame), or a null
// back end that only records them (tests of ordering, culling and layout).

#include "platform/render/DrawCommand.h"
#include "platform/render/PixelImage.h"

#include <memory>
#include <string>
#include <vector>

struct RenderStats {
    int commands = 0;          // drawn this frame, after culling
    int culled = 0;
    int texturesMade = 0;      // prepared pictures created this frame
    size_t cachedBytes = 0;    // CPU and texture memory held by the picture caches
    size_t cachedEntries = 0;
    // What the renderer was asked to draw (SDL renderers): copies and fills, and their
    // destination pixels on screen, of which those blended with what was under them.
    int copies = 0;
    double pixelsDrawn = 0, pixelsBlended = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /// Pixels of the drawing area.
    virtual glm::ivec2 outputSize() const = 0;
    virtual void begin(Color clear) = 0;
    virtual void draw(const DrawCommand& command) = 0;
    /// Called with the whole frame before it is drawn, to prepare what it needs in one go.
    virtual void prefetch(const std::vector<const DrawCommand*>& /*commands*/) {}
    /// Finishes the frame; `present` shows it in the window.
    virtual void end(bool present) = 0;
    /// The last drawn frame; false if this back end keeps no pixels.
    virtual bool readPixels(PixelImage& out) = 0;
    virtual RenderStats stats() const = 0;
    /// Drops every prepared picture (tests of cold and warm caches).
    virtual void clearCaches() {}
    /// True when presenting waits for the display's refresh.
    virtual bool vsync() const { return false; }
    /// True when frames are shown in a window (and so drawn every frame).
    virtual bool isWindow() const { return false; }
    virtual std::string describe() const = 0;
};

struct BackendOptions {
    // Software: SDL's software renderer into an offscreen frame, the path of a window without an
    // accelerated renderer (benchmarks and tests of it).
    enum class Kind { Null, Headless, Window, Software } kind = Kind::Headless;
    int width = 1280, height = 720;
    std::string title = "Canopy Quest";
    bool forceSoftware = false;  // windowed: skip the accelerated renderer
    // Every picture drawn whole and blended, as one texture (comparisons: the picture must not change).
    bool wholePictures = false;
    // Software: the renderer scales, turns and tints pictures itself, as an accelerated one does
    // (tests of that path without a graphics card).
    bool rendererScales = false;
    // Prepared pictures and rasters kept between frames; past it, what the frame did not draw goes.
    size_t cacheBytes = size_t(96) << 20;  // a busy level draws from 30-50 MB
};

/// Makes the back end; a window that cannot be opened returns null with the reason in `error`.
std::unique_ptr<RenderBackend> makeBackend(const BackendOptions& options, std::string& error);

/// Records commands; draws nothing.
class NullBackend : public RenderBackend {
public:
    NullBackend(int width, int height) : size_(width, height) {}
    glm::ivec2 outputSize() const override { return size_; }
    void begin(Color) override { commands.clear(), stats_ = {}; }
    void draw(const DrawCommand& c) override { commands.push_back(c), ++stats_.commands; }
    void end(bool) override {}
    bool readPixels(PixelImage&) override { return false; }
    RenderStats stats() const override { return stats_; }
    std::string describe() const override { return "null"; }
    void resize(int width, int height) { size_ = {width, height}; }

    std::vector<DrawCommand> commands;  // of the last frame

private:
    glm::ivec2 size_;
    RenderStats stats_;
};

/// Writes a picture as PNG; false and an error line on failure.
bool savePng(const PixelImage& image, const std::string& path);
