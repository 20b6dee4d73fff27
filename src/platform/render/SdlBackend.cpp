// The SDL back end. Every picture is drawn from a copy prepared at its final pixel size (and, on
// the software paths, at its final angle and tint): software copies unscaled pictures several
// times faster than it scales, rotates or tints them, and an accelerated renderer still gains
// from SVG art rasterised at the size it is shown. Headless frames are composited by our own
// span compositor (Compositor.h); windows use an SDL renderer, accelerated when there is one.

#include "platform/core/Log.h"
#include "platform/render/Compositor.h"
#include "platform/render/CoverGrid.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Sprite.h"

#include "platform/store/SettingsStore.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <glm/common.hpp>
#include <cmath>
#include <atomic>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#ifdef __GLIBC__
#include <malloc.h>
#endif

QuadPlacement placeQuad(const DrawCommand& c) {
    QuadPlacement q;
    glm::vec2 ex = c.corners[1] - c.corners[0];  // the picture's +x on screen
    glm::vec2 ey = c.corners[3] - c.corners[0];  // the picture's +y on screen (up, so usually -y)
    q.center = (c.corners[0] + c.corners[2]) * 0.5f;
    q.width = std::sqrt(ex.x * ex.x + ex.y * ex.y);
    q.height = std::sqrt(ey.x * ey.x + ey.y * ey.y);
    q.angle = std::atan2(ex.y, ex.x) * 180.0f / 3.14159265358979f;
    q.flipY = ex.x * ey.y - ex.y * ey.x > 0;  // right-handed on a y-down screen: mirrored
    q.boundsMin = q.boundsMax = c.corners[0];
    for (int i = 1; i < 4; ++i) q.boundsMin = glm::min(q.boundsMin, c.corners[i]), q.boundsMax = glm::max(q.boundsMax, c.corners[i]);
    return q;
}

bool savePng(const PixelImage& image, const std::string& path) {
    if (image.empty()) {
        Log::error(cat("screenshot ", path, ": nothing was drawn"));
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32,
                                                        image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::error(cat("screenshot ", path, ": cannot write (", SDL_GetError(), ")"));
    if (s) SDL_FreeSurface(s);
    return ok;
}

namespace {

constexpr float angleStep = 2.0f;            // degrees between baked angles (software renderer)
constexpr int maxRasterSide = 4096;          // px
constexpr int64_t evictAfterFrames = 180;    // unused pictures go after this many frames
// A raster this big is let go once its first picture is made (the picture holds the same pixels);
// a sprite that then needs it again keeps its rasters from then on.
constexpr size_t bigRasterBytes = size_t(1) << 20;
// Each rasterising thread holds the parsed SVG, the rasteriser's edge lists and two or three
// copies of its picture at once; past four threads a burst gains little time and much memory.
constexpr size_t maxRasterThreads = 4;
// Pictures are cut into pieces of about this size for the software renderer: small enough that
// a strip's transparent sky is left out, large enough that a screen takes a few hundred copies.
constexpr int pieceTile = 64;
constexpr uint8_t volatileFlag = 16;  // Key::flags: drawn with a tint of its own (see-through at times)

bool opaque(const PixelImage& image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return p >> 24 == 255; });
}

// A burst of rasterising frees its scratch into the malloc arenas of threads that are gone;
// glibc would keep those pages resident for the rest of the run.
void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

struct Key {
    uint64_t sprite;
    int w, h;
    int angle;       // in angleStep units; 0 when the renderer rotates by itself
    uint32_t tint;   // RGBA8; white when the renderer tints by itself
    uint16_t uv[4];  // uv rect in 1/65535
    uint16_t fill;   // radial amount in 1/4096, or a slice's border scale in 1/1024
    uint8_t style, flags;  // flags: flipY, clockwise, fill origin, volatileFlag
    bool operator==(const Key& o) const {
        return sprite == o.sprite && w == o.w && h == o.h && angle == o.angle && tint == o.tint && uv[0] == o.uv[0] &&
               uv[1] == o.uv[1] && uv[2] == o.uv[2] && uv[3] == o.uv[3] && fill == o.fill && style == o.style &&
               flags == o.flags;
    }
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        uint64_t h = k.sprite * 0x9E3779B97F4A7C15ull;
        auto mix = [&h](uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
        mix(uint64_t(uint32_t(k.w)) << 32 | uint32_t(k.h));
        mix(uint64_t(uint32_t(k.angle)) << 32 | k.tint);
        mix(uint64_t(k.uv[0]) | uint64_t(k.uv[1]) << 16 | uint64_t(k.uv[2]) << 32 | uint64_t(k.uv[3]) << 48);
        mix(uint64_t(k.fill) | uint64_t(k.style) << 16 | uint64_t(k.flags) << 24);
        return size_t(h);
    }
};

// A prepared picture's texture covering the rectangle (x, y, w, h) of it.
struct Part {
    SDL_Texture* texture = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    bool opaque = false;
    int page = -1;           // in atlas page `page` at (ax, ay); -1: a texture of its own
    int ax = 0, ay = 0;
};

// Small pictures for a renderer that scales and turns (accelerated) share a few large textures,
// so that a screen of coins and enemies is drawn in a few geometry calls, not a copy each.
constexpr int atlasSide = 512;
constexpr int atlasMaxPicture = 128;  // px; larger pictures keep a texture of their own
constexpr int maxAtlasPages = 32;

struct AtlasPage {
    SDL_Texture* texture = nullptr;
    int shelfX = 0, shelfY = 0, shelfH = 0;  // pictures are put in rows ("shelves"), left to right
    int live = 0;                            // pictures in it; at 0 it is emptied for reuse
};

struct Prepared {
    // Windows: the picture as textures. On the software renderer, its visible pieces (see
    // PixelOps::pieces), so that transparent pixels are never blended and opaque ones copied;
    // an accelerated renderer scales and turns the whole picture as one.
    std::vector<Part> parts;
    std::unique_ptr<SpanImage> spans;  // our compositor (headless, or a window without an accelerated renderer)
    int w = 0, h = 0;
    int64_t lastUsed = 0;
    size_t bytes = 0;
};

struct Raster {
    PixelImage image;
    int64_t lastUsed = 0;
};

constexpr float rasterSlack = 1.1f;  // a raster up to 10 % larger than asked serves the smaller size

uint8_t channel(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
uint32_t packTint(Color c) { return uint32_t(channel(c.r)) << 24 | uint32_t(channel(c.g)) << 16 | uint32_t(channel(c.b)) << 8 | channel(c.a); }
Color unpackTint(uint32_t t) { return {float(t >> 24) / 255.0f, float((t >> 16) & 0xff) / 255.0f, float((t >> 8) & 0xff) / 255.0f, float(t & 0xff) / 255.0f}; }
uint16_t unit16(float v) { return uint16_t(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); }

class SdlBackend : public RenderBackend {
public:
    explicit SdlBackend(const BackendOptions& o) : cacheBytes_(o.cacheBytes), wholePictures_(o.wholePictures) {}
    ~SdlBackend() override {
        clearCaches();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (offscreen_) SDL_FreeSurface(offscreen_);
        if (window_) SDL_DestroyWindow(window_);
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool openHeadless(int w, int h, std::string&) {
        compositor_ = std::make_unique<Compositor>(std::max(1, w), std::max(1, h), !wholePictures_);
        bake_ = true;
        describe_ = cat("headless software ", w, "x", h);
        return true;
    }

    // SDL's software renderer drawing into a frame of our own, as it draws into a window that has
    // no accelerated renderer: for benchmarks and tests of that path without a display.
    bool openSoftware(int w, int h, bool rendererScales, std::string& error) {
        offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGB888);
        renderer_ = offscreen_ ? SDL_CreateSoftwareRenderer(offscreen_) : nullptr;
        if (!renderer_) {
            error = cat("cannot make a software renderer: ", SDL_GetError());
            return false;
        }
        bake_ = !rendererScales;
        defer_ = bake_ && !wholePictures_;
        batch_ = !bake_ && !wholePictures_;
        opaqueFormat_ = SDL_PIXELFORMAT_RGB888;
        describe_ = cat("software renderer ", w, "x", h, rendererScales ? ", scaling and turning" : "");
        return true;
    }

    bool openWindow(const BackendOptions& o, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = cat("no display (", SDL_GetError(), "); run with --headless to play without a window");
            return false;
        }
        ownsVideo_ = true;
        // The window opens as the player left it: its size, and full screen after F11.
        int width = o.width, height = o.height;
        int storedW = Prefs::GetInt("Window.Width"), storedH = Prefs::GetInt("Window.Height");
        if (storedW >= 160 && storedH >= 90 && storedW <= 16384 && storedH <= 16384) width = storedW, height = storedH;
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (Prefs::GetInt("Window.Fullscreen") == 1) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!window_) {
            error = cat("cannot open a window: ", SDL_GetError());
            return false;
        }
        // Picking no driver by name keeps SDL's render batching on.
        if (!o.forceSoftware) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer_) {
            // SDL's software renderer blends every pixel of every copy: our compositor draws the
            // same pictures (the headless frame's) for much less.
            SDL_RendererInfo soft;
            if (SDL_GetRendererInfo(renderer_, &soft) == 0 && (soft.flags & SDL_RENDERER_SOFTWARE)) {
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
            }
        }
        if (!renderer_) {
            // No accelerated renderer: our compositor draws into the window's own surface, the
            // same pictures a headless frame gets, faster than SDL's software renderer.
            if (!SDL_GetWindowSurface(window_)) {
                error = cat("cannot draw into the window: ", SDL_GetError());
                return false;
            }
            fitCompositorToWindow();
            bake_ = true;
            describe_ = "window, software compositor";
            return true;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        bake_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (bake_) {
            // The software renderer draws into the window's surface.
            Uint32 format = SDL_GetWindowPixelFormat(window_);
            if (SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_ALPHA(format)) opaqueFormat_ = format;
            defer_ = !wholePictures_;
        }
        batch_ = !bake_ && !wholePictures_;
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        describe_ = cat("window, renderer ", info.name, vsync_ ? ", vsync" : "");
        return true;
    }

    void fitCompositorToWindow() {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        if (!compositor_ || compositor_->width() != w || compositor_->height() != h)
            compositor_ = std::make_unique<Compositor>(std::max(1, w), std::max(1, h), !wholePictures_);
    }

    glm::ivec2 outputSize() const override {
        if (compositor_) return {compositor_->width(), compositor_->height()};
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return {w, h};
    }

    void begin(Color clear) override {
        ++frame_;
        stats_.commands = stats_.culled = stats_.texturesMade = stats_.copies = 0;
        stats_.pixelsDrawn = stats_.pixelsBlended = 0;
        if (compositor_ && window_) fitCompositorToWindow();
        if (compositor_) {
            compositor_->clear(clear);
        } else if (defer_) {
            clear_ = clear;
            pending_.clear();
            flushed_ = false;
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, channel(clear.r), channel(clear.g), channel(clear.b), 255);
            SDL_RenderClear(renderer_);
        }
        glm::ivec2 size = outputSize();
        screenW_ = float(size.x), screenH_ = float(size.y);
    }

    void draw(const DrawCommand& c) override {
        QuadPlacement q = placeQuad(c);
        if (q.boundsMax.x < 0 || q.boundsMax.y < 0 || q.boundsMin.x > screenW_ || q.boundsMin.y > screenH_ || q.width < 0.5f ||
            q.height < 0.5f || c.tint.a <= 0.002f) {
            if (!collecting_) ++stats_.culled;
            return;
        }
        if (!collecting_) ++stats_.commands;
        int w = std::max(1, int(std::lround(q.width))), h = std::max(1, int(std::lround(q.height)));
        float angle = std::fmod(q.angle + 360.0f, 360.0f);
        bool axisAligned = std::fabs(angle) < 0.01f || std::fabs(angle - 360.0f) < 0.01f;

        if (!c.sprite && axisAligned && c.style == DrawStyle::Simple) {
            fillRect(q, c.tint);
            return;
        }
        const Sprite* sprite = c.sprite ? c.sprite : whiteSprite();
        bool cropped = c.uvMin != glm::vec2(0, 0) || c.uvMax != glm::vec2(1, 1);
        if (uint32_t solid = sprite->solidColour(); solid && axisAligned && c.style == DrawStyle::Simple && !cropped) {
            // One colour edge to edge: a fill, whatever its size, with nothing to rasterise or keep.
            Color own = unpackTint(solid << 8 | 0xffu);
            fillRect(q, {c.tint.r * own.r, c.tint.g * own.g, c.tint.b * own.b, c.tint.a});
            return;
        }
        if (c.style == DrawStyle::Simple && cropped && (axisAligned || !bake_) && !q.flipY) {
            // A part of a picture (a filling bar): one copy of the whole picture serves every amount.
            drawCropped(c, q, *sprite, angle);
            return;
        }

        Key k{};
        k.sprite = sprite->serial();
        k.w = w, k.h = h;
        k.uv[0] = unit16(c.uvMin.x), k.uv[1] = unit16(c.uvMin.y), k.uv[2] = unit16(c.uvMax.x), k.uv[3] = unit16(c.uvMax.y);
        k.style = uint8_t(c.style);
        k.flags = uint8_t((q.flipY ? 1 : 0) | (c.fillClockwise ? 2 : 0) | ((c.fillOrigin & 3) << 2) | (c.volatileTint ? volatileFlag : 0));
        if (c.style == DrawStyle::Radial) k.fill = uint16_t(std::clamp(c.fillAmount, 0.0f, 1.0f) * 4096.0f);
        if (c.style == DrawStyle::Sliced) k.fill = uint16_t(std::clamp(c.borderScale, 0.0f, 64.0f) * 1024.0f);
        k.tint = 0xffffffffu;
        if (bake_) {
            k.angle = int(std::lround(angle / angleStep)) % int(360.0f / angleStep);
            if (!c.volatileTint) k.tint = packTint(c.tint);
        }
        Prepared* p = prepared(k, *sprite, c);
        if (!p) return;
        Color mod = bake_ && !c.volatileTint ? Color::white() : c.tint;
        if (bake_) {
            blit(*p, nullptr, {std::round(q.center.x - float(p->w) / 2), std::round(q.center.y - float(p->h) / 2), float(p->w), float(p->h)}, mod, 0);
        } else {
            blit(*p, nullptr, {q.center.x - q.width / 2, q.center.y - q.height / 2, q.width, q.height}, mod, angle);
        }
    }

    // Rasterises, on several threads, the SVG art the frame's commands need and no cache holds:
    // a level that appears at once costs one rasterisation's time per core, not per sprite.
    void prefetch(const std::vector<const DrawCommand*>& commands) override {
        glm::ivec2 size = outputSize();
        screenW_ = float(size.x), screenH_ = float(size.y);
        collecting_ = true;
        wanted_.clear();
        for (const DrawCommand* c : commands) draw(*c);
        collecting_ = false;
        std::sort(wanted_.begin(), wanted_.end(), [](const Wanted& a, const Wanted& b) {
            return std::tie(a.serial, a.w, a.h) < std::tie(b.serial, b.w, b.h);
        });
        wanted_.erase(std::unique(wanted_.begin(), wanted_.end(),
                                  [](const Wanted& a, const Wanted& b) { return a.serial == b.serial && a.w == b.w && a.h == b.h; }),
                      wanted_.end());
        if (wanted_.size() < 2) return;  // one is done on the spot, as it comes
        std::vector<PixelImage> images(wanted_.size());
        size_t workers = std::min<size_t>({wanted_.size(), maxRasterThreads, std::max<size_t>(1, std::thread::hardware_concurrency())});
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next++) < wanted_.size();) images[i] = wanted_[i].sprite->rasterise(wanted_[i].w, wanted_[i].h);
        };
        std::vector<std::thread> pool;
        for (size_t t = 1; t < workers; ++t) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
        for (size_t i = 0; i < wanted_.size(); ++i) {
            Raster r;
            r.image = std::move(images[i]);
            r.lastUsed = frame_;
            bytes_ += r.image.bytes();
            if (rasterDropped_.count(wanted_[i].serial)) rasterKept_.insert(wanted_[i].serial);
            rasters_[wanted_[i].serial].push_back(std::move(r));
        }
        returnFreedMemory();
    }

    void end(bool present) override {
        if (present && compositor_ && window_) presentSurface();
        flush();
        flushBatch();
        if (compositor_) {
            const Compositor::Counts& n = compositor_->counts();
            stats_.copies = n.copies, stats_.pixelsDrawn = n.drawn, stats_.pixelsBlended = n.blended;
        }
        if (present && renderer_) SDL_RenderPresent(renderer_);
        if (frame_ % 60 == 0 || bytes_ > cacheBytes_) evict();
        stats_.cachedBytes = bytes_;
        stats_.cachedEntries = prepared_.size();
        for (auto& [s, list] : rasters_) stats_.cachedEntries += list.size();
    }

    bool readPixels(PixelImage& out) override {
        if (compositor_) {
            if (SDL_Surface* surface = inWindow_ && !compositor_->waiting() ? SDL_GetWindowSurface(window_) : nullptr) {
                // The last frame went straight into the window.
                out = PixelImage(compositor_->width(), compositor_->height());
                SDL_ConvertPixels(out.width, out.height, surface->format->format, surface->pixels, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                                  out.pixels.data(), out.width * 4);
                for (uint32_t& p : out.pixels) p |= 0xff000000u;
                return true;
            }
            compositor_->flush();
            inWindow_ = false;
            out = compositor_->frame();
            return true;
        }
        flush();
        flushBatch();
        glm::ivec2 size = outputSize();
        out = PixelImage(size.x, size.y);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), size.x * 4) != 0) {
            Log::error(cat("render: cannot read the frame back (", SDL_GetError(), ")"));
            return false;
        }
        for (uint32_t& p : out.pixels) p |= 0xff000000u;  // the frame is opaque
        return true;
    }

    RenderStats stats() const override { return stats_; }
    bool vsync() const override { return vsync_; }
    bool isWindow() const override { return window_ != nullptr; }
    std::string describe() const override { return describe_; }

    void clearCaches() override {
        flush();  // the frame's waiting draws point at pictures about to go
        vertices_.clear(), indices_.clear();
        batchTexture_ = nullptr;
        for (auto& [k, p] : prepared_) destroyParts(p);
        for (AtlasPage& page : pages_) SDL_DestroyTexture(page.texture);
        pages_.clear();
        prepared_.clear();
        rasters_.clear();
        bytes_ = 0;
    }

private:
    static const Sprite* whiteSprite() {
        // Big enough that bilinear edges stay about a pixel wide when it is stretched.
        static std::shared_ptr<Sprite> white = Sprite::fromPixels(PixelImage(64, 64, 0xffffffffu), "white");
        return white.get();
    }

    // A whole frame waiting in a window whose pixels are laid out as ours is drawn straight into
    // them; otherwise the frame is drawn and then copied.
    void presentSurface() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) {
            compositor_->flush();
            return;
        }
        Uint32 format = surface->format->format;
        bool sameLayout = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
        SDL_LockSurface(surface);
        if (sameLayout && compositor_->frameWaiting() && surface->w >= compositor_->width() && surface->h >= compositor_->height() &&
            surface->pitch % 4 == 0) {
            compositor_->flush(static_cast<uint32_t*>(surface->pixels), size_t(surface->pitch / 4));
            inWindow_ = true;
        } else {
            compositor_->flush();
            const PixelImage& f = compositor_->frame();
            SDL_ConvertPixels(std::min(surface->w, f.width), std::min(surface->h, f.height), SDL_PIXELFORMAT_ARGB8888, f.pixels.data(),
                              f.width * 4, format, surface->pixels, surface->pitch);
            inWindow_ = false;
        }
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window_);
    }

    void destroyParts(Prepared& p) {
        for (Part& part : p.parts) {
            if (part.page < 0) {
                SDL_DestroyTexture(part.texture);
            } else if (AtlasPage& page = pages_[size_t(part.page)]; --page.live == 0) {
                clearPage(page);
            }
        }
        p.parts.clear();
    }

    static void setMods(SDL_Texture* t, Color c) {
        SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
        SDL_SetTextureAlphaMod(t, channel(c.a));
    }

    void fillRect(const QuadPlacement& q, Color c) {
        if (collecting_) return;
        if (compositor_) {
            compositor_->fill(q.boundsMin.x, q.boundsMin.y, q.boundsMax.x, q.boundsMax.y, c);
            return;
        }
        // An opaque colour replaces what is under it: the same pixels, without blending.
        bool blend = channel(c.a) < 255;
        flushBatch();
        if (defer_) {
            Deferred d;
            d.fill = {q.boundsMin.x, q.boundsMin.y, q.boundsMax.x - q.boundsMin.x, q.boundsMax.y - q.boundsMin.y};
            d.mod = c, d.blend = blend;
            pending_.push_back(d);
            return;
        }
        SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
        SDL_FRect r{q.boundsMin.x, q.boundsMin.y, q.boundsMax.x - q.boundsMin.x, q.boundsMax.y - q.boundsMin.y};
        SDL_RenderFillRectF(renderer_, &r);
        count(r, blend);
    }

    // Draws a prepared picture (or the part `src` of it) at dst; the compositor and software
    // renderer only ever copy at the picture's own size, an accelerated renderer scales and turns.
    void blit(Prepared& p, const SDL_Rect* src, SDL_FRect dst, Color mod, float angle) {
        if (collecting_) return;
        p.lastUsed = frame_;
        if (compositor_) {
            SDL_Rect whole{0, 0, p.w, p.h};
            const SDL_Rect& s = src ? *src : whole;
            compositor_->draw(*p.spans, int(dst.x), int(dst.y), s.x, s.y, s.w, s.h, mod);
            return;
        }
        if (!bake_ && batch_) {
            if (!p.parts.empty()) addQuad(p.parts.front(), src ? *src : SDL_Rect{0, 0, p.w, p.h}, dst, mod, angle);
            return;
        }
        if (!bake_) {
            if (p.parts.empty()) return;
            Part& part = p.parts.front();
            setMods(part.texture, mod);
            bool blend = !part.opaque || channel(mod.a) < 255;
            SDL_SetTextureBlendMode(part.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_RenderCopyExF(renderer_, part.texture, src, &dst, angle, nullptr, SDL_FLIP_NONE);
            count(dst, blend);
            return;
        }
        // Drawn at its own size: each piece that meets the part shown goes to its place.
        SDL_Rect whole{0, 0, p.w, p.h};
        const SDL_Rect& s = src ? *src : whole;
        for (Part& part : p.parts) {
            int x0 = std::max(part.x, s.x), y0 = std::max(part.y, s.y);
            int x1 = std::min(part.x + part.w, s.x + s.w), y1 = std::min(part.y + part.h, s.y + s.h);
            if (x1 <= x0 || y1 <= y0) continue;
            SDL_Rect from{x0 - part.x, y0 - part.y, x1 - x0, y1 - y0};
            SDL_FRect to{dst.x + float(x0 - s.x), dst.y + float(y0 - s.y), float(x1 - x0), float(y1 - y0)};
            if (to.x >= screenW_ || to.y >= screenH_ || to.x + to.w <= 0 || to.y + to.h <= 0) continue;
            bool blend = !part.opaque || channel(mod.a) < 255;
            if (defer_) {
                pending_.push_back({part.texture, from, {int(std::lround(to.x)), int(std::lround(to.y)), from.w, from.h}, mod, blend, {}});
                continue;
            }
            setMods(part.texture, mod);
            SDL_SetTextureBlendMode(part.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_RenderCopyF(renderer_, part.texture, &from, &to);
            count(to, blend);
        }
    }

    // Queues the part `src` of a picture turned by `angle` about the centre of `dst`, as two
    // triangles; quads of one texture in a row go to the renderer in one call.
    void addQuad(const Part& part, const SDL_Rect& src, const SDL_FRect& dst, Color mod, float angle) {
        bool blend = part.page >= 0 || !part.opaque || channel(mod.a) < 255;  // atlas edges fade into their margin
        if (part.texture != batchTexture_ || blend != batchBlend_) flushBatch();
        batchTexture_ = part.texture, batchBlend_ = blend;
        float tw = part.page >= 0 ? float(atlasSide) : float(part.w), th = part.page >= 0 ? float(atlasSide) : float(part.h);
        float u0 = float(part.ax + src.x) / tw, v0 = float(part.ay + src.y) / th;
        float u1 = float(part.ax + src.x + src.w) / tw, v1 = float(part.ay + src.y + src.h) / th;
        float rad = angle * 3.14159265358979f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
        glm::vec2 c{dst.x + dst.w / 2, dst.y + dst.h / 2};
        SDL_Color colour{channel(mod.r), channel(mod.g), channel(mod.b), channel(mod.a)};
        const glm::vec2 local[4] = {{-dst.w / 2, -dst.h / 2}, {dst.w / 2, -dst.h / 2}, {dst.w / 2, dst.h / 2}, {-dst.w / 2, dst.h / 2}};
        const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        int first = int(vertices_.size());
        for (int i = 0; i < 4; ++i) {
            glm::vec2 at{c.x + local[i].x * cs - local[i].y * sn, c.y + local[i].x * sn + local[i].y * cs};
            vertices_.push_back({{at.x, at.y}, colour, uv[i]});
        }
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + i);
        count(dst, blend, false);
    }

    void flushBatch() {
        if (vertices_.empty()) return;
        SDL_SetTextureBlendMode(batchTexture_, batchBlend_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
        ++stats_.copies;
        vertices_.clear(), indices_.clear();
        batchTexture_ = nullptr;
    }

    // A place for a w x h picture in the atlas, with a clear pixel around it; false when full.
    bool placeInAtlas(Part& part, const PixelImage& picture) {
        int w = picture.width + 2, h = picture.height + 2;
        if (picture.width > atlasMaxPicture || picture.height > atlasMaxPicture) return false;
        for (int i = 0; i <= int(pages_.size()) && i < maxAtlasPages; ++i) {
            if (i == int(pages_.size())) {
                AtlasPage page;
                page.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, atlasSide, atlasSide);
                if (!page.texture) return false;
                clearPage(page);
                SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeLinear);
                pages_.push_back(page);
                bytes_ += size_t(atlasSide) * atlasSide * 4;
            }
            AtlasPage& page = pages_[size_t(i)];
            if (page.shelfX + w > atlasSide) page.shelfY += page.shelfH, page.shelfX = 0, page.shelfH = 0;
            if (page.shelfY + h > atlasSide) continue;
            part.texture = page.texture, part.page = i;
            part.ax = page.shelfX + 1, part.ay = page.shelfY + 1;
            SDL_Rect at{part.ax, part.ay, picture.width, picture.height};
            SDL_UpdateTexture(page.texture, &at, picture.pixels.data(), picture.width * 4);
            page.shelfX += w, page.shelfH = std::max(page.shelfH, h);
            ++page.live;
            return true;
        }
        return false;
    }

    static void clearPage(AtlasPage& page) {
        std::vector<uint32_t> clear(size_t(atlasSide) * atlasSide, 0);
        SDL_UpdateTexture(page.texture, nullptr, clear.data(), atlasSide * 4);
        page.shelfX = page.shelfY = page.shelfH = 0;
    }

    // Draws the frame's copies, each only as far as a later opaque copy leaves it to be seen (the
    // far background behind the near hills and the ground is never drawn), and the clear only
    // when something shows it.
    void flush() {
        if (compositor_) compositor_->flush();
        if (!defer_ || flushed_) return;
        flushed_ = true;
        CoverGrid grid{int(screenW_), int(screenH_)};
        // The bands of each copy that show, the last copy's first.
        bands_.clear();
        shownFrom_.assign(pending_.size() + 1, 0);
        for (size_t i = pending_.size(); i-- > 0;) {
            const Deferred& d = pending_[i];
            shownFrom_[i] = bands_.size();
            if (!d.texture) continue;
            PixelRect to{d.to.x, d.to.y, d.to.w, d.to.h};
            grid.visibleBands(to, bands_);
            if (!d.blend) grid.cover(to);
        }
        if (!grid.allCovered()) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, channel(clear_.r), channel(clear_.g), channel(clear_.b), 255);
            SDL_RenderClear(renderer_);
        }
        for (size_t i = 0; i < pending_.size(); ++i) {
            const Deferred& d = pending_[i];
            if (!d.texture) {
                SDL_SetRenderDrawBlendMode(renderer_, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, channel(d.mod.r), channel(d.mod.g), channel(d.mod.b), channel(d.mod.a));
                SDL_RenderFillRectF(renderer_, &d.fill);
                count(d.fill, d.blend);
                continue;
            }
            size_t end = i == 0 ? bands_.size() : shownFrom_[i - 1];
            if (shownFrom_[i] == end) continue;
            setMods(d.texture, d.mod);
            SDL_SetTextureBlendMode(d.texture, d.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            for (size_t b = shownFrom_[i]; b < end; ++b) {
                const PixelRect& v = bands_[b];
                SDL_Rect from{d.from.x + v.x - d.to.x, d.from.y + v.y - d.to.y, v.w, v.h}, to{v.x, v.y, v.w, v.h};
                SDL_RenderCopy(renderer_, d.texture, &from, &to);
                count({float(to.x), float(to.y), float(to.w), float(to.h)}, d.blend);
            }
        }
        pending_.clear();
    }

    // What a copy or fill costs: its destination pixels on screen, and whether they are blended.
    void count(const SDL_FRect& r, bool blend, bool oneCall = true) {
        float w = std::min(r.x + r.w, screenW_) - std::max(r.x, 0.0f), h = std::min(r.y + r.h, screenH_) - std::max(r.y, 0.0f);
        if (w <= 0 || h <= 0) return;
        if (oneCall) ++stats_.copies;
        double px = double(w) * double(h);
        stats_.pixelsDrawn += px;
        if (blend) stats_.pixelsBlended += px;
    }

    void drawCropped(const DrawCommand& c, const QuadPlacement& q, const Sprite& sprite, float angle) {
        glm::vec2 uvSize = glm::max(c.uvMax - c.uvMin, glm::vec2(1e-4f));
        int fw = std::max(1, int(std::lround(q.width / uvSize.x))), fh = std::max(1, int(std::lround(q.height / uvSize.y)));
        DrawCommand whole = c;
        whole.uvMin = {0, 0}, whole.uvMax = {1, 1};
        Key k{};
        k.sprite = sprite.serial();
        k.w = std::min(fw, maxRasterSide), k.h = std::min(fh, maxRasterSide);
        k.uv[2] = k.uv[3] = 65535;
        k.tint = bake_ && !c.volatileTint ? packTint(c.tint) : 0xffffffffu;
        k.flags = c.volatileTint ? volatileFlag : 0;
        Prepared* p = prepared(k, sprite, whole);
        if (!p) return;
        SDL_Rect src{int(std::lround(c.uvMin.x * float(p->w))), int(std::lround(c.uvMin.y * float(p->h))), 0, 0};
        src.w = std::max(1, int(std::lround(c.uvMax.x * float(p->w))) - src.x);
        src.h = std::max(1, int(std::lround(c.uvMax.y * float(p->h))) - src.y);
        Color mod = bake_ && !c.volatileTint ? Color::white() : c.tint;
        if (bake_) blit(*p, &src, {std::round(q.center.x - float(src.w) / 2), std::round(q.center.y - float(src.h) / 2), float(src.w), float(src.h)}, mod, 0);
        else blit(*p, &src, {q.center.x - q.width / 2, q.center.y - q.height / 2, q.width, q.height}, mod, angle);
    }

    // The sprite's pixels at about w x h. SVG art is rasterised at exactly the size first asked
    // for; a later, slightly smaller size reuses that raster, and only a new size rasterises again.
    const PixelImage& base(const Sprite& s, int w, int h) {
        if (!s.isVector()) return s.pixels();
        glm::vec2 own = s.pixelSize();
        float scale = std::max(float(w) / std::max(own.x, 1.0f), float(h) / std::max(own.y, 1.0f));
        int rw = int(std::lround(own.x * scale)), rh = int(std::lround(own.y * scale));
        // Drawn in its own proportions (to the pixel): rasterise at exactly the drawn size.
        if (std::abs(rw - w) <= 1 && std::abs(rh - h) <= 1) rw = w, rh = h;
        rw = std::clamp(rw, 1, maxRasterSide), rh = std::clamp(rh, 1, maxRasterSide);
        std::vector<Raster>& list = rasters_[s.serial()];
        Raster* best = nullptr;
        for (Raster& r : list)
            if (r.image.width >= rw && r.image.height >= rh && float(r.image.width) <= float(rw) * rasterSlack + 1 &&
                (!best || r.image.width < best->image.width))
                best = &r;
        if (!best && collecting_) {
            wanted_.push_back({&s, s.serial(), rw, rh});
            static const PixelImage none;
            return none;
        }
        if (!best) {
            // Rasterised again after its big raster was let go (a turning or retinted picture):
            // keeping it is cheaper than rasterising every variant.
            if (rasterDropped_.count(s.serial())) rasterKept_.insert(s.serial());
            Raster r;
            r.image = s.rasterise(rw, rh);
            bytes_ += r.image.bytes();
            list.push_back(std::move(r));
            best = &list.back();
        }
        best->lastUsed = frame_;
        return best->image;
    }

    Prepared* prepared(const Key& k, const Sprite& s, const DrawCommand& c) {
        auto it = prepared_.find(k);
        if (it != prepared_.end()) return &it->second;
        if (collecting_) {
            makePicture(k, s, c);  // only to learn which raster it would need: it stops there
            return nullptr;
        }
        PixelImage picture = makePicture(k, s, c);
        if (picture.empty()) return nullptr;
        Prepared p;
        if (compositor_) {
            p.spans = std::make_unique<SpanImage>(picture, pieceTile);
            p.bytes = p.spans->bytes();
        } else {
            std::vector<PixelOps::Piece> pieces;
            if (bake_ && !wholePictures_) pieces = PixelOps::pieces(picture, pieceTile);
            else pieces.push_back({0, 0, picture.width, picture.height, !wholePictures_ && opaque(picture)});
            if (batch_) {
                Part part{nullptr, 0, 0, picture.width, picture.height, pieces[0].opaque};
                if (placeInAtlas(part, picture)) {
                    p.parts.push_back(part);
                    pieces.clear();
                }
            }
            for (const PixelOps::Piece& piece : pieces) {
                Part part{nullptr, piece.x, piece.y, piece.width, piece.height, piece.opaque};
                // An opaque piece in the frame's own format is copied row by row as it is; in
                // any other it is converted pixel by pixel at every copy.
                // Not for a picture drawn see-through: alpha then comes from the pixels.
                bool sameFormat = piece.opaque && bake_ && opaqueFormat_ && !(k.flags & volatileFlag);
                Uint32 format = sameFormat ? opaqueFormat_ : Uint32(SDL_PIXELFORMAT_ARGB8888);
                part.texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, piece.width, piece.height);
                if (!part.texture) {
                    Log::error(cat("render: cannot make a ", piece.width, "x", piece.height, " texture for ", s.name(), " (", SDL_GetError(), ")"));
                    destroyParts(p);
                    return nullptr;
                }
                const uint32_t* from = &picture.pixels[size_t(piece.y) * size_t(picture.width) + size_t(piece.x)];
                if (format == SDL_PIXELFORMAT_ARGB8888) {
                    SDL_UpdateTexture(part.texture, nullptr, from, picture.width * 4);
                } else {
                    std::vector<uint32_t> converted(size_t(piece.width) * size_t(piece.height));
                    SDL_ConvertPixels(piece.width, piece.height, SDL_PIXELFORMAT_ARGB8888, from, picture.width * 4, format, converted.data(),
                                      piece.width * 4);
                    SDL_UpdateTexture(part.texture, nullptr, converted.data(), piece.width * 4);
                }
                SDL_SetTextureBlendMode(part.texture, SDL_BLENDMODE_BLEND);
                if (!bake_) SDL_SetTextureScaleMode(part.texture, SDL_ScaleModeLinear);
                p.bytes += size_t(piece.width) * size_t(piece.height) * 4;
                p.parts.push_back(part);
            }
        }
        p.w = picture.width, p.h = picture.height;
        bytes_ += p.bytes;
        ++stats_.texturesMade;
        if (s.isVector()) dropBigRasters(s.serial());
        return &prepared_.emplace(k, std::move(p)).first->second;
    }

    void dropBigRasters(uint64_t serial) {
        auto it = rasters_.find(serial);
        if (it == rasters_.end() || rasterKept_.count(serial)) return;
        std::vector<Raster>& list = it->second;
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].image.bytes() >= bigRasterBytes) {
                bytes_ -= list[i].image.bytes();
                list.erase(list.begin() + ptrdiff_t(i));
                rasterDropped_.insert(serial);
            }
        if (list.empty()) rasters_.erase(it);
    }

    PixelImage makePicture(const Key& k, const Sprite& s, const DrawCommand& c) {
        bool flipY = (k.flags & 1) != 0;
        Color tint = unpackTint(k.tint);
        float angle = float(k.angle) * angleStep;
        bool plainTint = k.tint == 0xffffffffu;
        if (c.style == DrawStyle::Sliced) {
            glm::vec4 border = s.border();
            // Rasterise SVG art so that its borders come out at their drawn size.
            float scale = std::max(c.borderScale, 1e-3f);
            int rw = std::max(1, int(std::lround(s.pixelSize().x * scale))), rh = std::max(1, int(std::lround(s.pixelSize().y * scale)));
            const PixelImage& src = s.isVector() ? base(s, rw, rh) : s.pixels();
            if (collecting_) return {};
            float rasterScale = float(src.width) / std::max(s.pixelSize().x, 1.0f);
            PixelImage core = PixelOps::slice(src, border * rasterScale, k.w, k.h, c.borderScale / rasterScale);
            return finish(std::move(core), k, angle, flipY, tint, plainTint);
        }
        const PixelImage& src = base(s, int(std::lround(float(k.w) / std::max(c.uvMax.x - c.uvMin.x, 1e-3f))),
                                     int(std::lround(float(k.h) / std::max(c.uvMax.y - c.uvMin.y, 1e-3f))));
        if (collecting_) return {};
        PixelTransform t;
        t.uvMin = c.uvMin, t.uvMax = c.uvMax;
        t.width = k.w, t.height = k.h;
        t.flipY = flipY;
        bool wholeAtSize = src.width == k.w && src.height == k.h && c.uvMin == glm::vec2(0, 0) && c.uvMax == glm::vec2(1, 1) && !flipY;
        if (c.style == DrawStyle::Radial) {
            PixelImage core = wholeAtSize ? src : PixelOps::transform(src, t);
            PixelOps::radialMask(core, float(k.fill) / 4096.0f, (k.flags >> 2) & 3, (k.flags & 2) != 0);
            return finish(std::move(core), k, angle, false, tint, plainTint);
        }
        if (wholeAtSize && angle == 0) {
            PixelImage copy = src;
            if (!plainTint) PixelOps::tint(copy, tint);
            return copy;
        }
        t.angle = angle;
        t.tint = tint;
        return PixelOps::transform(src, t);
    }

    // Applies what is left (angle, mirror, tint) to an exact-size picture.
    PixelImage finish(PixelImage core, const Key& k, float angle, bool flipY, Color tint, bool plainTint) {
        if (angle == 0 && !flipY) {
            if (!plainTint) PixelOps::tint(core, tint);
            return core;
        }
        PixelTransform t;
        t.width = k.w, t.height = k.h;
        t.angle = angle, t.flipY = flipY, t.tint = tint;
        return PixelOps::transform(core, t);
    }

    void evict() {
        int64_t limit = frame_ - evictAfterFrames;
        bool over = bytes_ > cacheBytes_;
        for (auto it = prepared_.begin(); it != prepared_.end();) {
            if (it->second.lastUsed < limit || (over && it->second.lastUsed < frame_)) {
                destroyParts(it->second);
                bytes_ -= it->second.bytes;
                it = prepared_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = rasters_.begin(); it != rasters_.end();) {
            auto& list = it->second;
            for (size_t i = list.size(); i-- > 0;)
                if (list[i].lastUsed < limit || (over && list[i].lastUsed < frame_)) {
                    bytes_ -= list[i].image.bytes();
                    list.erase(list.begin() + ptrdiff_t(i));
                }
            it = list.empty() ? rasters_.erase(it) : std::next(it);
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Compositor> compositor_;
    size_t cacheBytes_ = BackendOptions().cacheBytes;
    bool wholePictures_ = false;
    // Software renderer: the frame's copies wait for its end, so that what later opaque copies
    // cover is left out (see flush).
    struct Deferred {
        SDL_Texture* texture = nullptr;  // null: a fill of `fill` in `mod`
        SDL_Rect from{}, to{};
        Color mod;
        bool blend = true;
        SDL_FRect fill{};
    };
    bool defer_ = false, flushed_ = true;
    // A renderer that scales and turns: small pictures in atlas pages, quads batched by texture.
    bool batch_ = false;
    std::vector<AtlasPage> pages_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batchTexture_ = nullptr;
    bool batchBlend_ = true;
    Color clear_;
    std::vector<Deferred> pending_;
    std::vector<PixelRect> bands_;
    std::vector<size_t> shownFrom_;  // copy i's bands: bands_[shownFrom_[i], shownFrom_[i - 1]), walked from the last
    Uint32 opaqueFormat_ = 0;  // software renderer: the frame's pixel format, for opaque pieces
    SDL_Surface* offscreen_ = nullptr;  // Kind::Software: the frame the software renderer draws into
    bool ownsVideo_ = false;
    bool inWindow_ = false;  // our compositor's last frame was drawn straight into the window
    bool bake_ = false;
    bool vsync_ = false;
    std::string describe_;
    int64_t frame_ = 0;
    float screenW_ = 0, screenH_ = 0;
    size_t bytes_ = 0;
    RenderStats stats_;
    std::unordered_map<Key, Prepared, KeyHash> prepared_;
    std::unordered_map<uint64_t, std::vector<Raster>> rasters_;  // by sprite serial
    std::unordered_set<uint64_t> rasterDropped_, rasterKept_;   // sprite serials (bigRasterBytes)
    struct Wanted {
        const Sprite* sprite;
        uint64_t serial;
        int w, h;
    };
    bool collecting_ = false;      // prefetch: commands are walked to list missing rasters, not drawn
    std::vector<Wanted> wanted_;
};

}  // namespace

std::unique_ptr<RenderBackend> makeBackend(const BackendOptions& options, std::string& error) {
    if (options.kind == BackendOptions::Kind::Null) return std::make_unique<NullBackend>(options.width, options.height);
    auto backend = std::make_unique<SdlBackend>(options);
    bool ok = options.kind == BackendOptions::Kind::Headless   ? backend->openHeadless(options.width, options.height, error)
              : options.kind == BackendOptions::Kind::Software ? backend->openSoftware(options.width, options.height, options.rendererScales, error)
                                                               : backend->openWindow(options, error);
    if (!ok) return nullptr;
    return backend;
}
