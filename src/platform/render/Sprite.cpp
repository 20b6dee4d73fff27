/*
 * Turns SVG text, encoded pictures or ready pixels into Sprite objects and produces their pixels
 * at a requested size. Loading reads the bytes, then goes down the SVG or the decoding route by
 * the path's ending; decoded pictures end up as fixed-pixel sprites. SVG sprites keep their text
 * and are drawn anew on each rasterise call, while fixed pixels are copied or resampled. Both
 * routes through SDL surfaces finish in pixelsFromSurface, which yields ARGB pixels. Two
 * process-wide atomic counters hand out serials and count SVG rasterisations.
 */
#include "platform/render/Sprite.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/AssetPath.h"
#include "platform/render/SurfacePixels.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <sstream>

static_assert(SDL_IMAGE_VERSION_ATLEAST(2, 6, 0), "SVG sizing needs SDL_image 2.6");

namespace {

// Starts at 1, so the default serial_ of 0 is not handed to a sprite until the counter wraps.
std::atomic<uint64_t> nextSerial{1};
std::atomic<uint64_t> rasterisations{0};

// The attributes of the root <svg ...> tag, as raw text.
std::string rootTag(const std::string& svg) {
    size_t at = svg.find("<svg");
    if (at == std::string::npos) return {};
    size_t end = svg.find('>', at);
    return end == std::string::npos ? std::string() : svg.substr(at, end - at);
}

// Leaves out untouched when it returns false, so callers must test the result before using the
// value.
bool attribute(const std::string& tag, const std::string& name, std::string& out) {
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string::npos) {
        // Without this test, width would match inside stroke-width: in stroke-width="2" width="40"
        // the first hit follows a '-' and is passed over, and the second gives 40.
        bool startsWord = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\n' || tag[pos - 1] == '\t' || tag[pos - 1] == '\r');
        size_t eq = pos + name.size();
        while (eq < tag.size() && tag[eq] == ' ') ++eq;
        if (startsWord && eq < tag.size() && tag[eq] == '=') {
            size_t q = eq + 1;
            while (q < tag.size() && tag[q] == ' ') ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                // Looks for the same quote that opened the value, so the other kind may appear
                // inside it.
                size_t close = tag.find(tag[q], q + 1);
                if (close == std::string::npos) return false;
                out = tag.substr(q + 1, close - q - 1);
                return true;
            }
        }
        pos += name.size();
    }
    return false;
}

std::vector<float> numbers(const std::string& text) {
    std::vector<float> out;
    std::string s = text;
    // Commas count as spaces, so "0,0 64,32" gives four numbers. Reading stops at the first thing
    // that is no number, which is why callers check the count.
    for (char& ch : s)
        if (ch == ',') ch = ' ';
    std::istringstream in(s);
    float v;
    while (in >> v) out.push_back(v);
    return out;
}

// A length like "110", "110px"; 0 when missing, in percent or in other units.
float length(const std::string& text) {
    if (text.empty() || text.find('%') != std::string::npos) return 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    std::string unit = end ? std::string(end) : std::string();
    // Text left after the number is the unit: "110px" gives 110, "110pt" gives 0, and fromSvg then
    // turns to the viewBox.
    return unit.empty() || unit == "px" ? v : 0;
}

// The lambda runs for its side effect, registering the loader during static initialisation; the
// bool only gives it something to initialise.
[[maybe_unused]] const bool loaderAdded = [] {
    AssetLoaders::add<Sprite>("sprite", [](const std::string& path) { return Sprite::load(path); });
    return true;
}();

}  // namespace

std::shared_ptr<Sprite> Sprite::fromSvg(const std::string& svgText, const std::string& name) {
    std::string tag = rootTag(svgText);
    if (tag.empty()) {
        Log::error(cat("sprite ", name, ": no <svg> element"));
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    auto sprite = std::shared_ptr<Sprite>(new Sprite());
    sprite->name_ = name;
    sprite->svg_ = svgText;
    sprite->serial_ = nextSerial++;
    std::string v;
    float w = 0, h = 0;
    if (attribute(tag, "width", v)) w = length(v);
    if (attribute(tag, "height", v)) h = length(v);
    // A single missing side follows the viewBox aspect: height 50 with viewBox "0 0 200 100" gives
    // width 50 * 200 / 100 = 100. With both missing, the box size is taken as it is.
    if ((w <= 0 || h <= 0) && attribute(tag, "viewBox", v)) {
        auto box = numbers(v);
        if (box.size() == 4) {
            if (w <= 0 && h > 0 && box[3] > 0) w = h * box[2] / box[3];
            else if (h <= 0 && w > 0 && box[2] > 0) h = w * box[3] / box[2];
            else w = box[2], h = box[3];
        }
    }
    // Zero and negative sizes are replaced here because the test raster below divides by w.
    if (w <= 0 || h <= 0) {
        Log::error(cat("sprite ", name, ": <svg> needs width and height or a viewBox; using 100 x 100"));
        w = h = 100;
    }
    sprite->pixelSize_ = {w, h};
    if (attribute(tag, "data-pivot", v)) {
        auto p = numbers(v);
        if (p.size() == 2) sprite->pivot_ = {p[0], p[1]};
        else Log::error(cat("sprite ", name, ": data-pivot \"", v, "\" is not two numbers; using the centre"));
    }
    if (attribute(tag, "data-border", v)) {
        auto b = numbers(v);
        if (b.size() == 4) sprite->border_ = {b[0], b[1], b[2], b[3]};
        else Log::error(cat("sprite ", name, ": data-border \"", v, "\" is not four numbers; not sliced"));
    }
    if (attribute(tag, "data-ppu", v)) {
        // strtof gives 0 for text without a number, so that case lands in the error branch and the
        // default stays.
        float ppu = std::strtof(v.c_str(), nullptr);
        if (ppu > 0) sprite->pixelsPerUnit_ = ppu;
        else Log::error(cat("sprite ", name, ": data-ppu \"", v, "\" is not a positive number; using 100"));
    }
    // A plain filled rectangle (a tinted block of soil or water) may be drawn many screens wide;
    // knowing its colour lets the renderer fill it instead of keeping a raster of that size.
    // Only short art with a <rect> can be one, so the rest never pays for the test raster.
    if (svgText.size() < 600 && svgText.find("<rect") != std::string::npos) {
        // The probe is 16 wide and follows the aspect: 200 x 50 art gives 16 * 50 / 200 = 4 rows.
        // The clamp keeps very flat art at one row and very tall art at 64.
        int tw = 16, th = std::clamp(int(std::lround(16.0f * h / w)), 1, 64);
        // Needs svg_ and name_ set already, since rasterise reads both. The probe also adds one to
        // rasterisationCount.
        PixelImage probe = sprite->rasterise(tw, th);
        uint32_t first = probe.empty() ? 0 : probe.pixels.front();
        // Full alpha is required, so a stored colour is never 0 and 0 can stand for "not solid".
        bool solid = !probe.empty() && first >> 24 == 255 &&
                     std::all_of(probe.pixels.begin(), probe.pixels.end(), [first](uint32_t p) { return p == first; });
        if (solid) sprite->solidColour_ = first;
    }
    return sprite;
}

std::shared_ptr<Sprite> Sprite::fromPixels(PixelImage pixels, const std::string& name, float pixelsPerUnit, glm::vec2 pivot) {
    auto sprite = std::shared_ptr<Sprite>(new Sprite());
    sprite->name_ = name;
    // Taken before the move below, after which pixels should not be read.
    sprite->pixelSize_ = {float(pixels.width), float(pixels.height)};
    sprite->pixels_ = std::move(pixels);
    // A zero or negative scale falls back to 100, as worldSize divides by it.
    sprite->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    sprite->pivot_ = pivot;
    sprite->serial_ = nextSerial++;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::fromEncoded(const void* data, size_t size, const std::string& name, float pixelsPerUnit,
                                            glm::vec2 pivot) {
    // SDL reads from this memory without copying it, so data must stay valid until the decoding is
    // done.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The 1 makes IMG_Load_RW close the stream, on failure as well, so it must not be closed again
    // here.
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        Log::error(cat("sprite ", name, ": cannot read the picture (", IMG_GetError(), ")"));
        return nullptr;
    }
    PixelImage pixels = pixelsFromSurface(surface);
    SDL_FreeSurface(surface);
    if (pixels.empty()) {
        Log::error(cat("sprite ", name, ": the picture has no pixels"));
        return nullptr;
    }
    return fromPixels(std::move(pixels), name, pixelsPerUnit, pivot);
}

std::shared_ptr<Sprite> Sprite::load(const std::string& assetPath) {
    std::string file;
    if (!AssetPath::resolve(assetPath, file, "sprite")) return nullptr;
    std::string bytes;
    if (!AssetPath::readFile(file, bytes)) {
        Log::error(cat("sprite ", assetPath, ": cannot read ", file));
        return nullptr;
    }
    // The length test keeps size() - 4 from wrapping on short paths. The comparison is
    // case-sensitive, and any other ending goes to the picture decoder.
    bool svg = assetPath.size() > 4 && assetPath.compare(assetPath.size() - 4, 4, ".svg") == 0;
    if (svg) return fromSvg(bytes, assetPath);
    return fromEncoded(bytes.data(), bytes.size(), assetPath);
}

// Nothing is cached here: each call on an SVG sprite parses and draws the text again, so callers
// should keep the result.
PixelImage Sprite::rasterise(int width, int height) const {
    if (width <= 0 || height <= 0) return {};
    if (!isVector()) {
        if (width == pixels_.width && height == pixels_.height) return pixels_;
        PixelTransform t;
        t.width = width, t.height = height;
        return PixelOps::transform(pixels_, t);
    }
    // Counted before the attempt, so failed rasterisations are included.
    ++rasterisations;
    SDL_RWops* rw = SDL_RWFromConstMem(svg_.data(), int(svg_.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    // Unlike the IMG_Load_RW call in fromEncoded, the sized SVG loader leaves the stream open, so
    // it is closed here whether or not loading worked.
    if (rw) SDL_RWclose(rw);
    if (!surface) {
        Log::error(cat("sprite ", name_, ": SVG does not rasterise (", IMG_GetError(), ")"));
        // A failure still returns an image of the size asked for, not an empty one.
        return PixelImage(width, height);
    }
    PixelImage raster = pixelsFromSurface(surface);
    SDL_FreeSurface(surface);
    if (raster.width == width && raster.height == height) return raster;
    // SDL_image keeps the aspect: centre the fitted picture in the asked-for box.
    PixelImage out(width, height);
    // Art of 100 x 50 asked for at 64 x 64 comes back as 64 x 32, so oy is 16 and it fills rows 16
    // to 47.
    int ox = (width - raster.width) / 2, oy = (height - raster.height) / 2;
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x) {
            int tx = x + ox, ty = y + oy;
            // Drops pixels that fall outside the box, should the raster be larger than asked for
            // on either axis.
            if (tx >= 0 && ty >= 0 && tx < width && ty < height) out.at(tx, ty) = raster.at(x, y);
        }
    return out;
}

uint64_t Sprite::rasterisationCount() { return rasterisations.load(); }

PixelImage pixelsFromSurface(SDL_Surface* surface) {
    if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) {  // SDL converts no palette pixels on their own
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!argb) return {};
        // Recurses once only, because ARGB8888 is not an indexed format.
        PixelImage out = pixelsFromSurface(argb);
        SDL_FreeSurface(argb);
        return out;
    }
    // Straight into our pixels: a converted surface in between would be one more copy of a
    // picture that may be several megabytes.
    PixelImage out(surface->w, surface->h);
    // SDL requires the lock before pixels is read on surfaces that need it, such as RLE ones. The
    // unlock comes before the failure check so that both outcomes reach it.
    SDL_LockSurface(surface);
    // Source rows are pitch bytes apart and may be padded; ours are packed, so a 10-pixel row
    // takes 40 bytes.
    int failed = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                   SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), surface->w * 4);
    SDL_UnlockSurface(surface);
    if (failed) return {};
    return out;
}
