#pragma once
// The renderer: each frame it gathers what the scene draws (sprites, text meshes, particles,
// canvases), sorts the world back to front (sortingOrder, then z, farther first), draws the
// screen-space interface over it and presents (the app paces frames: vsync, or its own cap). Headless, it draws only when a picture is asked
// for (a screenshot, a pixel check), so scenario runs stay fast.

#include "platform/core/Engine.h"
#include "platform/render/DrawCommand.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderBackend.h"

#include <memory>
#include <string>
#include <vector>

class Camera;

/// What the frame is drawn through.
struct RenderView {
    const Camera* camera = nullptr;  // null: no camera in the scene; the world is not drawn
    glm::vec2 cameraPosition{0, 0};
    float pixelsPerUnit = 100;       // screen px per world unit
    glm::vec2 screen{1280, 720};
    glm::vec2 worldToScreen(glm::vec2 world) const {
        return {screen.x / 2 + (world.x - cameraPosition.x) * pixelsPerUnit, screen.y / 2 - (world.y - cameraPosition.y) * pixelsPerUnit};
    }
};

class DrawQueue {
public:
    /// A world picture; order and z decide where it falls among the others.
    void world(int sortingOrder, float z, const DrawCommand& command);
    /// A screen-space interface picture, drawn after the world in (layer, submission) order.
    void overlay(int layer, const DrawCommand& command);

private:
    friend class RenderSystem;
    struct WorldItem {
        int order;
        float z;
        uint32_t seq;
        DrawCommand command;
    };
    struct OverlayItem {
        int layer;
        uint32_t seq;
        DrawCommand command;
    };
    std::vector<WorldItem> world_;
    std::vector<OverlayItem> overlay_;
};

/// Something that adds pictures to each frame (the interface toolkit registers its canvases).
class DrawSource {
public:
    virtual ~DrawSource() = default;
    virtual void collect(const RenderView& view, DrawQueue& queue) = 0;
};

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend, bool drawEveryFrame);
    ~RenderSystem() override;

    /// The render system of the current engine, or null.
    static RenderSystem* current();

    void render() override;

    /// Draws the scene as it is now without presenting; the frame is then readable.
    void drawNow();
    /// Draws the scene as it is now and writes it as PNG.
    bool saveScreenshot(const std::string& path);
    /// Draws the scene as it is now and returns its pixels (empty with the null back end).
    PixelImage capture();

    /// With a path, the frame is kept after each draw and written there when the engine ends.
    void setExitScreenshot(const std::string& path);
    /// Headless: draw every frame (benchmarks), or only when asked.
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }

    void addSource(DrawSource* source);
    void removeSource(DrawSource* source);
    RenderBackend& backend() { return *backend_; }
    /// Draws from now on with `backend` (benchmarks: the same scene on another renderer).
    void setBackend(std::unique_ptr<RenderBackend> backend) { backend_ = std::move(backend); }
    const RenderStats& lastStats() const { return stats_; }
    RenderView currentView() const;

private:
    void drawFrame(bool present);
    void collectWorld(const RenderView& view, DrawQueue& queue);

    std::unique_ptr<RenderBackend> backend_;
    bool drawEveryFrame_;
    bool presents_;
    std::string exitScreenshot_;
    PixelImage keptFrame_;
    std::vector<DrawSource*> sources_;
    DrawQueue queue_;
    RenderStats stats_;
};
