// The SDL back end. Every picture is drawn from a texture prepared at its final pixel size (and,
// on the software renderer, at its final angle and tint): the software renderer copies unscaled
// pictures several times faster than it scales, rotates or tints them, and an accelerated
// renderer still gains from SVG art rasterised at the size it is shown.

#include "platform/core/Log.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <glm/common.hpp>
#include <cmath>
#include <list>
#include <unordered_map>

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
constexpr int scaleSteps = 16;               // SVG raster sizes per octave
constexpr int maxRasterSide = 4096;          // px
constexpr int64_t evictAfterFrames = 180;    // unused pictures go after this many frames
constexpr size_t cacheBudgetBytes = size_t(256) << 20;

struct Key {
    uint64_t sprite;
    int w, h;
    int angle;       // in angleStep units; 0 when the renderer rotates by itself
    uint32_t tint;   // RGBA8; white when the renderer tints by itself
    uint16_t uv[4];  // uv rect in 1/65535
    uint16_t fill;   // radial amount in 1/4096
    uint8_t style, flags;  // flags: flipY, fill origin, clockwise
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

struct RasterKey {
    uint64_t sprite;
    int w, h;
    bool operator==(const RasterKey& o) const { return sprite == o.sprite && w == o.w && h == o.h; }
};
struct RasterKeyHash {
    size_t operator()(const RasterKey& k) const { return size_t(k.sprite * 0x9E3779B97F4A7C15ull ^ (uint64_t(k.w) << 20) ^ uint64_t(k.h)); }
};

struct Prepared {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int64_t lastUsed = 0;
    size_t bytes = 0;
};

struct Raster {
    PixelImage image;
    int64_t lastUsed = 0;
};

uint8_t channel(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
uint32_t packTint(Color c) { return uint32_t(channel(c.r)) << 24 | uint32_t(channel(c.g)) << 16 | uint32_t(channel(c.b)) << 8 | channel(c.a); }
Color unpackTint(uint32_t t) { return {float(t >> 24) / 255.0f, float((t >> 16) & 0xff) / 255.0f, float((t >> 8) & 0xff) / 255.0f, float(t & 0xff) / 255.0f}; }
uint16_t unit16(float v) { return uint16_t(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); }

class SdlBackend : public RenderBackend {
public:
    ~SdlBackend() override {
        clearCaches();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (target_) SDL_FreeSurface(target_);
        if (window_) SDL_DestroyWindow(window_);
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool openHeadless(int w, int h, std::string& error) {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (target_) renderer_ = SDL_CreateSoftwareRenderer(target_);
        if (!renderer_) {
            error = cat("cannot make the headless renderer: ", SDL_GetError());
            return false;
        }
        bake_ = true;
        describe_ = cat("headless software ", w, "x", h);
        return true;
    }

    bool openWindow(const BackendOptions& o, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = cat("no display (", SDL_GetError(), "); run with --headless to play without a window");
            return false;
        }
        ownsVideo_ = true;
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error = cat("cannot open a window: ", SDL_GetError());
            return false;
        }
        // Picking no driver by name keeps SDL's render batching on.
        if (!o.forceSoftware) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = cat("cannot make a renderer: ", SDL_GetError());
            return false;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        bake_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        describe_ = cat("window, renderer ", info.name, vsync_ ? ", vsync" : "");
        return true;
    }

    glm::ivec2 outputSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return {w, h};
    }

    void begin(Color clear) override {
        ++frame_;
        stats_.commands = stats_.culled = stats_.texturesMade = 0;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, channel(clear.r), channel(clear.g), channel(clear.b), 255);
        SDL_RenderClear(renderer_);
        glm::ivec2 size = outputSize();
        screenW_ = float(size.x), screenH_ = float(size.y);
    }

    void draw(const DrawCommand& c) override {
        QuadPlacement q = placeQuad(c);
        if (q.boundsMax.x < 0 || q.boundsMax.y < 0 || q.boundsMin.x > screenW_ || q.boundsMin.y > screenH_ || q.width < 0.5f ||
            q.height < 0.5f || c.tint.a <= 0.002f) {
            ++stats_.culled;
            return;
        }
        ++stats_.commands;
        int w = std::max(1, int(std::lround(q.width))), h = std::max(1, int(std::lround(q.height)));
        float angle = std::fmod(q.angle + 360.0f, 360.0f);
        bool axisAligned = std::fabs(angle) < 0.01f || std::fabs(angle - 360.0f) < 0.01f;

        if (!c.sprite && axisAligned && c.style == DrawStyle::Simple) {
            // A plain rectangle: the renderer fills it directly.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, channel(c.tint.r), channel(c.tint.g), channel(c.tint.b), channel(c.tint.a));
            SDL_FRect r{q.boundsMin.x, q.boundsMin.y, q.boundsMax.x - q.boundsMin.x, q.boundsMax.y - q.boundsMin.y};
            SDL_RenderFillRectF(renderer_, &r);
            return;
        }
        const Sprite* sprite = c.sprite ? c.sprite : whiteSprite();
        bool cropped = c.uvMin != glm::vec2(0, 0) || c.uvMax != glm::vec2(1, 1);
        if (c.style == DrawStyle::Simple && cropped && (axisAligned || !bake_) && !q.flipY) {
            // A part of a picture (a filling bar): one texture of the whole picture serves every amount.
            drawCropped(c, q, *sprite, angle);
            return;
        }

        Key k{};
        k.sprite = sprite->serial();
        k.w = w, k.h = h;
        k.uv[0] = unit16(c.uvMin.x), k.uv[1] = unit16(c.uvMin.y), k.uv[2] = unit16(c.uvMax.x), k.uv[3] = unit16(c.uvMax.y);
        k.style = uint8_t(c.style);
        k.flags = uint8_t((q.flipY ? 1 : 0) | (c.fillClockwise ? 2 : 0) | ((c.fillOrigin & 3) << 2));
        if (c.style == DrawStyle::Radial) k.fill = uint16_t(std::clamp(c.fillAmount, 0.0f, 1.0f) * 4096.0f);
        if (c.style == DrawStyle::Sliced) k.fill = uint16_t(std::clamp(c.borderScale, 0.0f, 64.0f) * 1024.0f);
        float drawAngle = angle;
        if (bake_) {
            int steps = int(std::lround(angle / angleStep)) % int(360.0f / angleStep);
            k.angle = steps;
            k.tint = c.volatileTint ? 0xffffffffu : packTint(c.tint);
            drawAngle = 0;
        } else {
            k.tint = 0xffffffffu;
        }
        Prepared* p = prepared(k, *sprite, c);
        if (!p || !p->texture) return;
        p->lastUsed = frame_;
        SDL_FRect dst;
        if (bake_) {
            dst = {std::round(q.center.x - float(p->w) / 2), std::round(q.center.y - float(p->h) / 2), float(p->w), float(p->h)};
            setMods(p->texture, c.volatileTint ? c.tint : Color::white());
            SDL_RenderCopyF(renderer_, p->texture, nullptr, &dst);
        } else {
            dst = {q.center.x - q.width / 2, q.center.y - q.height / 2, q.width, q.height};
            setMods(p->texture, c.tint);
            SDL_RenderCopyExF(renderer_, p->texture, nullptr, &dst, drawAngle, nullptr, SDL_FLIP_NONE);
        }
    }

    static void setMods(SDL_Texture* t, Color c) {
        SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
        SDL_SetTextureAlphaMod(t, channel(c.a));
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
        Prepared* p = prepared(k, sprite, whole);
        if (!p || !p->texture) return;
        p->lastUsed = frame_;
        SDL_Rect src{int(std::lround(c.uvMin.x * float(p->w))), int(std::lround(c.uvMin.y * float(p->h))), 0, 0};
        src.w = std::max(1, int(std::lround(c.uvMax.x * float(p->w))) - src.x);
        src.h = std::max(1, int(std::lround(c.uvMax.y * float(p->h))) - src.y);
        if (bake_) {
            SDL_FRect dst{std::round(q.center.x - float(src.w) / 2), std::round(q.center.y - float(src.h) / 2), float(src.w), float(src.h)};
            setMods(p->texture, c.volatileTint ? c.tint : Color::white());
            SDL_RenderCopyF(renderer_, p->texture, &src, &dst);
        } else {
            SDL_FRect dst{q.center.x - q.width / 2, q.center.y - q.height / 2, q.width, q.height};
            setMods(p->texture, c.tint);
            SDL_RenderCopyExF(renderer_, p->texture, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
        }
    }

    void end(bool present) override {
        if (present) SDL_RenderPresent(renderer_);
        if (frame_ % 60 == 0 || bytes_ > cacheBudgetBytes) evict();
        stats_.cachedBytes = bytes_;
        stats_.cachedEntries = prepared_.size() + rasters_.size();
    }

    bool readPixels(PixelImage& out) override {
        glm::ivec2 size = outputSize();
        out = PixelImage(size.x, size.y);
        if (target_) {
            // Headless: the frame is this surface.
            SDL_LockSurface(target_);
            for (int y = 0; y < size.y; ++y) {
                auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target_->pixels) + size_t(y) * size_t(target_->pitch));
                std::copy(row, row + size.x, out.pixels.begin() + ptrdiff_t(y) * size.x);
            }
            SDL_UnlockSurface(target_);
        } else if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), size.x * 4) != 0) {
            Log::error(cat("render: cannot read the frame back (", SDL_GetError(), ")"));
            return false;
        }
        for (uint32_t& p : out.pixels) p |= 0xff000000u;  // the frame is opaque
        return true;
    }

    RenderStats stats() const override { return stats_; }
    bool vsync() const override { return vsync_; }
    std::string describe() const override { return describe_; }

    void clearCaches() override {
        for (auto& [k, p] : prepared_)
            if (p.texture) SDL_DestroyTexture(p.texture);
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

    // The sprite's pixels at about w x h: SVG art from the nearest raster size at or above it.
    const PixelImage& base(const Sprite& s, int w, int h) {
        if (!s.isVector()) return s.pixels();
        glm::vec2 own = s.pixelSize();
        float scale = std::max(float(w) / std::max(own.x, 1.0f), float(h) / std::max(own.y, 1.0f));
        float bucket = std::exp2(std::ceil(std::log2(scale) * float(scaleSteps) - 1e-4f) / float(scaleSteps));
        int rw = std::clamp(int(std::lround(own.x * bucket)), 1, maxRasterSide);
        int rh = std::clamp(int(std::lround(own.y * bucket)), 1, maxRasterSide);
        RasterKey key{s.serial(), rw, rh};
        auto it = rasters_.find(key);
        if (it == rasters_.end()) {
            Raster r;
            r.image = s.rasterise(rw, rh);
            bytes_ += r.image.bytes();
            it = rasters_.emplace(key, std::move(r)).first;
        }
        it->second.lastUsed = frame_;
        return it->second.image;
    }

    Prepared* prepared(const Key& k, const Sprite& s, const DrawCommand& c) {
        auto it = prepared_.find(k);
        if (it != prepared_.end()) return &it->second;
        PixelImage picture = makePicture(k, s, c);
        if (picture.empty()) return nullptr;
        Prepared p;
        p.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, picture.width, picture.height);
        if (!p.texture) {
            Log::error(cat("render: cannot make a ", picture.width, "x", picture.height, " texture for ", s.name(), " (", SDL_GetError(), ")"));
            return nullptr;
        }
        SDL_UpdateTexture(p.texture, nullptr, picture.pixels.data(), picture.width * 4);
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        if (!bake_) SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        p.w = picture.width, p.h = picture.height;
        p.bytes = picture.bytes();
        bytes_ += p.bytes;
        ++stats_.texturesMade;
        return &prepared_.emplace(k, p).first->second;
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
            float rasterScale = float(src.width) / std::max(s.pixelSize().x, 1.0f);
            PixelImage core = PixelOps::slice(src, border * rasterScale, k.w, k.h, c.borderScale / rasterScale);
            return finish(std::move(core), k, angle, flipY, tint, plainTint);
        }
        const PixelImage& src = base(s, int(std::lround(float(k.w) / std::max(c.uvMax.x - c.uvMin.x, 1e-3f))),
                                     int(std::lround(float(k.h) / std::max(c.uvMax.y - c.uvMin.y, 1e-3f))));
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
        if (wholeAtSize && angle == 0 && plainTint) return src;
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
        for (auto it = prepared_.begin(); it != prepared_.end();) {
            if (it->second.lastUsed < limit || (bytes_ > cacheBudgetBytes && it->second.lastUsed < frame_)) {
                SDL_DestroyTexture(it->second.texture);
                bytes_ -= it->second.bytes;
                it = prepared_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = rasters_.begin(); it != rasters_.end();) {
            if (it->second.lastUsed < limit || (bytes_ > cacheBudgetBytes && it->second.lastUsed < frame_)) {
                bytes_ -= it->second.image.bytes();
                it = rasters_.erase(it);
            } else {
                ++it;
            }
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;
    bool ownsVideo_ = false;
    bool bake_ = false;
    bool vsync_ = false;
    std::string describe_;
    int64_t frame_ = 0;
    float screenW_ = 0, screenH_ = 0;
    size_t bytes_ = 0;
    RenderStats stats_;
    std::unordered_map<Key, Prepared, KeyHash> prepared_;
    std::unordered_map<RasterKey, Raster, RasterKeyHash> rasters_;
};

}  // namespace

std::unique_ptr<RenderBackend> makeBackend(const BackendOptions& options, std::string& error) {
    if (options.kind == BackendOptions::Kind::Null) return std::make_unique<NullBackend>(options.width, options.height);
    auto backend = std::make_unique<SdlBackend>();
    bool ok = options.kind == BackendOptions::Kind::Headless ? backend->openHeadless(options.width, options.height, error)
                                                              : backend->openWindow(options, error);
    if (!ok) return nullptr;
    return backend;
}
