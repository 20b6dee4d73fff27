/*
 * Gathers sprites, text meshes, particles and registered sources into one draw queue, sorts it and
 * hands it to a back end. A module registered at the top builds that back end and the system that
 * owns it. Window ticks, exit-screenshot runs, captures and explicit draws all meet in drawFrame,
 * which works out the view, refills the queue, sorts, prefetches, draws and then ends the frame.
 * Queued commands hold raw sprite pointers and the prefetch list points into the queue, so neither
 * may change between sorting and the last draw.
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/FramePacing.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <glm/common.hpp>
#include <cmath>

namespace {

RenderSystem* currentSystem = nullptr;
const Color noCameraColor = Color::fromHex(0x1b1410);
// Upper bound of the raster size asked for text. The quad is derived from the raster, so text also
// stops growing on screen at this size.
constexpr int maxTextPixels = 512;

// Tests an axis-aligned world box against the visible rectangle. At 1280x720 and 72 px per unit,
// half is about 8.9 x 5 units. The comparisons are strict, so a box that just touches the edge is
// still drawn.
bool outsideView(const RenderView& v, glm::vec2 min, glm::vec2 max) {
    glm::vec2 half = v.screen / (2 * v.pixelsPerUnit);
    glm::vec2 lo = v.cameraPosition - half, hi = v.cameraPosition + half;
    return max.x < lo.x || max.y < lo.y || min.x > hi.x || min.y > hi.y;
}

// Takes the local box through the matrix corner by corner, so rotation and skew survive. Corners
// run bottom left, bottom right, top right, top left in local space, where y points up.
DrawCommand quadFromLocal(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi, const RenderView& v) {
    DrawCommand c;
    const glm::vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    for (int i = 0; i < 4; ++i) {
        glm::vec4 w = m * glm::vec4(local[i], 0, 1);
        c.corners[i] = v.worldToScreen({w.x, w.y});
    }
    return c;
}

// Rasters, prepared pictures and pieces of music are megabytes each, and many live only until
// a picture is made or a piece is summed. glibc maps blocks that big on their own, but once the
// first is freed it raises that threshold to the freed block's size and serves the next ones from
// its heaps, which keep what is freed resident. A fixed threshold keeps every block over 1 MB
// mapped, so that freeing it gives the memory back (10-15 MB less resident in a level).
void keepBigBlocksMapped() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

// The variable exists only so that its initialiser registers the module before main logic runs.
[[maybe_unused]] const bool installed = registerModule("render", Phase::Render, [](Engine& engine, const AppConfig& config) {
    // Set before the back end is made, so that its large buffers already follow the fixed
    // threshold.
    keepBigBlocksMapped();
    BackendOptions o;
    o.width = config.windowWidth, o.height = config.windowHeight;
    o.kind = config.headless ? BackendOptions::Kind::Headless : BackendOptions::Kind::Window;
    std::string error;
    std::unique_ptr<RenderBackend> backend = makeBackend(o, error);
    if (!backend) {
        Log::error(cat("render: ", error));
        if (!config.headless) engine.quit();
        // The system is installed even after a failure, so code that looks it up still finds one;
        // captures then come back empty.
        backend = std::make_unique<NullBackend>(o.width, o.height);
    }
    Screen::setSize(o.width, o.height);
    Log::info(cat("render: ", backend->describe()));
    RenderSystem* rs = engine.addSystem(std::make_unique<RenderSystem>(std::move(backend), false));
    rs->setExitScreenshot(config.screenshotPath);
});

}  // namespace

// The queue's length before the push serves as the submission index.
void DrawQueue::world(int sortingOrder, float z, const DrawCommand& command) {
    world_.push_back({sortingOrder, z, uint32_t(world_.size()), command});
}

void DrawQueue::overlay(int layer, const DrawCommand& command) {
    overlay_.push_back({layer, uint32_t(overlay_.size()), command});
}

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend, bool drawEveryFrame)
    : backend_(std::move(backend)), drawEveryFrame_(drawEveryFrame) {
    presents_ = backend_->isWindow();
    // The app paces windowed frames itself unless presenting already waits for the display.
    if (presents_) FramePacing::setVsync(backend_->vsync());
    currentSystem = this;
    glm::ivec2 size = backend_->outputSize();
    Screen::setSize(size.x, size.y);
}

// Frames that are not presented never fill keptFrame_, so the last drawn frame is read from the
// back end here, while it still exists.
RenderSystem::~RenderSystem() {
    if (!exitScreenshot_.empty()) {
        if (keptFrame_.empty()) backend_->readPixels(keptFrame_);
        if (savePng(keptFrame_, exitScreenshot_)) Log::info(cat("screenshot written to ", exitScreenshot_));
    }
    // A system constructed later may have taken over as current; it must stay registered.
    if (currentSystem == this) currentSystem = nullptr;
}

RenderSystem* RenderSystem::current() { return currentSystem; }

void RenderSystem::setExitScreenshot(const std::string& path) { exitScreenshot_ = path; }

// Sources are not owned: each must be removed before it is destroyed. They are collected in the
// order added, which settles ties within a layer.
void RenderSystem::addSource(DrawSource* source) { sources_.push_back(source); }

void RenderSystem::removeSource(DrawSource* source) { std::erase(sources_, source); }

RenderView RenderSystem::currentView() const {
    RenderView v;
    glm::ivec2 size = backend_->outputSize();
    v.screen = {float(size.x), float(size.y)};
    if (Engine::exists()) v.camera = Camera::main();
    if (v.camera) {
        glm::vec3 p = v.camera->transform()->position();
        v.cameraPosition = {p.x, p.y};
        // orthographicSize is half the visible height in world units: 720 px with size 5 gives 72
        // px per unit. The lower bound prevents division by zero.
        v.pixelsPerUnit = v.screen.y / (2 * std::max(v.camera->orthographicSize, 1e-4f));
    }
    return v;
}

// Without a window, this draws only if every frame was asked for or an exit screenshot is pending.
void RenderSystem::render() {
    bool keep = !exitScreenshot_.empty();
    if (presents_ || drawEveryFrame_ || keep) drawFrame(presents_);
}

void RenderSystem::drawNow() { drawFrame(false); }

PixelImage RenderSystem::capture() {
    drawFrame(false);
    PixelImage out;
    backend_->readPixels(out);
    return out;
}

bool RenderSystem::saveScreenshot(const std::string& path) {
    PixelImage frame = capture();
    if (frame.empty()) {
        Log::error(cat("screenshot ", path, ": the ", backend_->describe(), " back end keeps no pixels"));
        return false;
    }
    return savePng(frame, path);
}

void RenderSystem::collectWorld(const RenderView& v, DrawQueue& q) {
    Engine& e = Engine::current();
    for (Component* comp : e.componentsOfType(typeid(SpriteRenderer))) {
        auto* r = static_cast<SpriteRenderer*>(comp);
        if (!r->isActiveAndEnabled() || !r->visible || !r->sprite) continue;
        glm::vec2 world[4];
        r->worldCorners(world);
        glm::vec2 lo = world[0], hi = world[0];
        // A rotated sprite is culled by the box around its four corners, so one slightly out of
        // view may still be queued.
        for (int i = 1; i < 4; ++i) lo = glm::min(lo, world[i]), hi = glm::max(hi, world[i]);
        if (outsideView(v, lo, hi)) continue;
        DrawCommand c;
        c.sprite = r->sprite.get();
        for (int i = 0; i < 4; ++i) c.corners[i] = v.worldToScreen(world[i]);
        c.tint = r->color;
        q.world(r->sortingOrder, r->transform()->position().z, c);
    }
    for (Component* comp : e.componentsOfType(typeid(TextMesh))) {
        auto* t = static_cast<TextMesh*>(comp);
        if (!t->isActiveAndEnabled() || t->text.empty()) continue;
        glm::vec3 scale = t->transform()->lossyScale();
        float sy = std::max(std::fabs(scale.y), 1e-4f);
        TextStyle style;
        style.font = t->font.get();
        // The raster matches the on-screen size: characterSize 0.5 at 72 px per unit and a
        // vertical scale of 2 gives 72 px.
        style.pixelSize = std::clamp(int(std::lround(t->characterSize * v.pixelsPerUnit * sy)), 1, maxTextPixels);
        style.align = t->alignment;
        if (t->wrapWidth > 0)
            style.wrapWidth = std::max(1, int(std::lround(t->wrapWidth * v.pixelsPerUnit * std::max(std::fabs(scale.x), 1e-4f))));
        auto sprite = TextCache::get(t->text, style);
        if (!sprite) continue;
        // The text is rendered at its on-screen size; undo the object's scale for the quad.
        glm::vec2 size = glm::vec2(sprite->pixelSize()) / (v.pixelsPerUnit * glm::vec2(std::max(std::fabs(scale.x), 1e-4f), sy));
        // Shifts the box so that the anchor lands on the object's origin: a pivot of (0.5, 0.5)
        // and size 2 x 1 start it at (-1, -0.5).
        glm::vec2 lo = -anchorPivot(t->anchor) * size;
        DrawCommand c = quadFromLocal(t->transform()->localToWorldMatrix(), lo, lo + size, v);
        c.sprite = sprite.get();
        c.tint = t->color;
        q.world(t->sortingOrder, t->transform()->position().z, c);
    }
    for (Component* comp : e.componentsOfType(typeid(ParticleSystem))) {
        auto* ps = static_cast<ParticleSystem*>(comp);
        if (!ps->isActiveAndEnabled() || ps->particles().empty()) continue;
        const Sprite* sprite = ps->sprite ? ps->sprite.get() : ParticleSystem::defaultDot();
        glm::mat4 local = ps->transform()->localToWorldMatrix();
        float z = ps->transform()->position().z;
        for (const auto& p : ps->particles()) {
            float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            glm::vec2 at = p.position;
            // Only the position goes through the object's matrix; the particle's size is not
            // scaled by it.
            if (!ps->worldSpace) {
                glm::vec4 w = local * glm::vec4(at, 0, 1);
                at = {w.x, w.y};
            }
            // endSize is a factor reached at the end of life: size 0.4 with endSize 0.5 at half
            // age gives 0.4 * 0.75 / 2 = 0.15.
            float half = p.size * (1 + (ps->endSize - 1) * t) / 2;
            if (half <= 0 || outsideView(v, at - half, at + half)) continue;
            glm::vec2 tl = v.worldToScreen({at.x - half, at.y + half}), br = v.worldToScreen({at.x + half, at.y - half});
            Color col{ps->startColor.r + (ps->endColor.r - ps->startColor.r) * t, ps->startColor.g + (ps->endColor.g - ps->startColor.g) * t,
                      ps->startColor.b + (ps->endColor.b - ps->startColor.b) * t, ps->startColor.a + (ps->endColor.a - ps->startColor.a) * t};
            DrawCommand c = DrawCommand::rect(sprite, tl, br, col);
            c.volatileTint = true;
            // Particles of one system share order and z, so the stable sort keeps them in list
            // order.
            q.world(ps->sortingOrder, z, c);
        }
    }
}

void RenderSystem::drawFrame(bool present) {
    RenderView view = currentView();
    Screen::setSize(int(view.screen.x), int(view.screen.y));
    queue_.world_.clear();
    queue_.overlay_.clear();
    if (view.camera) collectWorld(view, queue_);
    for (DrawSource* s : sources_) s->collect(view, queue_);
    // Stability matters: items with equal order and z keep the order they were submitted in, so
    // overlaps do not flicker between frames.
    std::stable_sort(queue_.world_.begin(), queue_.world_.end(), [](const DrawQueue::WorldItem& a, const DrawQueue::WorldItem& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.z > b.z;  // farther (larger z) first
    });
    std::stable_sort(queue_.overlay_.begin(), queue_.overlay_.end(),
                     [](const DrawQueue::OverlayItem& a, const DrawQueue::OverlayItem& b) { return a.layer < b.layer; });
    // Built after sorting, because sorting moves the items these pointers refer to. It lists them
    // in the order they are drawn.
    std::vector<const DrawCommand*> all;
    all.reserve(queue_.world_.size() + queue_.overlay_.size());
    for (const auto& item : queue_.world_) all.push_back(&item.command);
    for (const auto& item : queue_.overlay_) all.push_back(&item.command);
    backend_->prefetch(all);
    backend_->begin(view.camera ? view.camera->backgroundColor : noCameraColor);
    for (const auto& item : queue_.world_) backend_->draw(item.command);
    for (const auto& item : queue_.overlay_) backend_->draw(item.command);
    // Read before end, since a window's back buffer need not hold the frame once it has been
    // presented.
    if (present && !exitScreenshot_.empty()) backend_->readPixels(keptFrame_);
    backend_->end(present);
    stats_ = backend_->stats();
    // Comes last, after the queued text commands have used their cached sprites.
    TextCache::endFrame();
}
