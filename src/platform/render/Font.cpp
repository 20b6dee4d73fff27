/*
 * Turns strings into white sprites through SDL_ttf and keeps them for reuse. TextCache::get looks
 * up the string and style in a process-wide map; on a miss it picks a font, opens it at the wanted
 * size, renders a surface and converts that to a sprite. Open fonts stay in a second map until the
 * program ends, while sprites are dropped by age, counted in textFrame, which advances only in
 * endFrame. Measuring takes the same path, so it renders and caches too.
 */
#include "platform/render/Font.h"

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/AssetPath.h"
#include "platform/render/SurfacePixels.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <filesystem>
#include <map>
#include <unordered_map>

namespace {

// Shipped in assets/fonts: the game never depends on the fonts a machine happens to have.
constexpr const char* fallbackFile = "fonts/DejaVuSans.ttf";
constexpr int64_t forgetAfterFrames = 300;

// Accepts only a relative path without ".." steps, looked up under the asset directory. An empty
// result means the path was refused or no such file exists.
std::string findFontFile(const std::string& assetPath) {
    std::filesystem::path p(assetPath);
    std::filesystem::path inAssets = std::filesystem::path(AssetPath::assetDir()) / p;
    bool safe = !p.is_absolute();
    for (const auto& step : p)
        if (step == "..") safe = false;
    if (!safe) return {};
    if (AssetFile::exists(inAssets.string())) return inAssets.string();
    return {};
}

struct TtfState {
    bool ready = false;
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    // Fonts are closed before TTF_Quit, because SDL_ttf must still be running to close them.
    ~TtfState() {
        for (auto& [k, f] : open) TTF_CloseFont(f);
        if (ready) TTF_Quit();
    }
};

TtfState& ttf() {
    static TtfState s;
    if (!s.ready) {
        if (TTF_Init() != 0) Log::error(cat("text: cannot start SDL_ttf (", TTF_GetError(), ")"));
        else s.ready = true;
    }
    return s;
}

TTF_Font* openFont(const std::string& file, int px) {
    TtfState& s = ttf();
    if (!s.ready || file.empty()) return nullptr;
    auto key = std::make_pair(file, px);
    auto it = s.open.find(key);
    if (it != s.open.end()) return it->second;
    // Through SDL's file layer, which reads inside the APK on Android.
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
    if (!f) Log::error(cat("text: cannot open font ", file, " at ", px, " px (", TTF_GetError(), ")"));
    // A failed open is stored as null too, so its error is logged once per file and size rather
    // than for each text.
    s.open[key] = f;
    return f;
}

// Decodes UTF-8; invalid bytes count as U+FFFD.
std::vector<uint32_t> codepoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + size_t(n) > s.size()) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9. A
        // single byte is taken whole, since 0x7f >> 1 would drop its bit 6.
        uint32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

// The primary font unless it lacks a glyph that the fall-back has.
TTF_Font* pickFont(const std::string& text, const TextStyle& style) {
    const Font* font = style.font ? style.font : Font::defaultFont().get();
    TTF_Font* primary = openFont(font ? font->file : std::string(), style.pixelSize);
    static const std::string fallbackPath = findFontFile(fallbackFile);
    if (!primary) return openFont(fallbackPath, style.pixelSize);
    for (uint32_t cp : codepoints(text)) {
        // Line breaks and spaces never force a switch. For other characters, one glyph missing
        // here but present in the fall-back decides for the whole string; if both lack it, the
        // search goes on.
        if (cp == '\n' || cp == ' ' || TTF_GlyphIsProvided32(primary, cp)) continue;
        TTF_Font* fallback = openFont(fallbackPath, style.pixelSize);
        if (fallback && TTF_GlyphIsProvided32(fallback, cp)) return fallback;
    }
    return primary;
}

struct Entry {
    std::shared_ptr<Sprite> sprite;
    int64_t lastUsed = 0;
};
std::unordered_map<std::string, Entry>& cache() {
    static std::unordered_map<std::string, Entry> c;
    return c;
}
int64_t textFrame = 0;

std::string cacheKey(const std::string& text, const TextStyle& s) {
    // The separator keeps neighbouring numbers apart: size 12 with wrap 3 and size 1 with wrap 23
    // would otherwise both read 123.
    return cat(s.font ? s.font->file : std::string(), '\x1f', s.pixelSize, '\x1f', s.wrapWidth, '\x1f', int(s.align), '\x1f', text);
}

std::shared_ptr<Font> makeFont(const std::string& file) {
    auto f = std::make_shared<Font>();
    f->file = file;
    return f;
}

[[maybe_unused]] const bool loaderAdded = [] {
    AssetLoaders::add<Font>("font", [](const std::string& path) { return Font::load(path); });
    return true;
}();

}  // namespace

std::shared_ptr<Font> Font::load(const std::string& assetPath) {
    std::string file = findFontFile(assetPath);
    if (file.empty()) {
        Log::error(cat("font \"", assetPath, "\": not found in assets/ or the system's font folders; using the default font"));
        return defaultFont();
    }
    return makeFont(file);
}

std::shared_ptr<Font> Font::defaultFont() {
    static std::shared_ptr<Font> f = [] {
        std::string file = findFontFile("fonts/Comfortaa-Regular.ttf");
        if (file.empty()) file = findFontFile(fallbackFile);
        return makeFont(file);
    }();
    return f;
}

std::shared_ptr<Font> Font::boldFont() {
    static std::shared_ptr<Font> f = [] {
        std::string file = findFontFile("fonts/Comfortaa-Bold.ttf");
        return file.empty() ? defaultFont() : makeFont(file);
    }();
    return f;
}

std::shared_ptr<Sprite> TextCache::get(const std::string& text, const TextStyle& style) {
    if (text.empty() || style.pixelSize <= 0) return nullptr;
    std::string key = cacheKey(text, style);
    auto& c = cache();
    auto it = c.find(key);
    if (it != c.end()) {
        it->second.lastUsed = textFrame;
        return it->second.sprite;
    }
    TTF_Font* font = pickFont(text, style);
    std::shared_ptr<Sprite> sprite;
    if (font) {
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* s = nullptr;
        bool multiline = text.find('\n') != std::string::npos;
        if (style.wrapWidth > 0 || multiline) {
            // The alignment is stored in the TTF_Font, which styles with the same file and size
            // share, so it is set before each wrapped render.
            TTF_SetFontWrappedAlign(font, style.align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                          : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                            : TTF_WRAPPED_ALIGN_LEFT);
            s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, uint32_t(std::max(0, style.wrapWidth)));
        } else {
            s = TTF_RenderUTF8_Blended(font, text.c_str(), white);
        }
        // SDL_ttf gives no surface for text of zero width (only spaces, say): nothing to draw.
        if (s) {
            PixelImage img = pixelsFromSurface(s);
            SDL_FreeSurface(s);
            if (!img.empty()) sprite = Sprite::fromPixels(std::move(img), "text: " + text, 1);
        }
    }
    // A null sprite is cached as well, so text that gives no picture is not rendered again on each
    // request until it ages out.
    c[key] = {sprite, textFrame};
    return sprite;
}

glm::ivec2 TextCache::measure(const std::string& text, const TextStyle& style) {
    auto s = get(text, style);
    return s ? glm::ivec2(s->pixels().width, s->pixels().height) : glm::ivec2(0, 0);
}

int TextCache::lineHeight(const TextStyle& style) {
    // Empty text has no glyph to miss, so this measures the primary font whenever it opens, even
    // for strings that get() draws with the fall-back.
    TTF_Font* font = pickFont("", style);
    return font ? TTF_FontLineSkip(font) : style.pixelSize;
}

void TextCache::endFrame() {
    ++textFrame;
    if (textFrame % 60 != 0) return;
    auto& c = cache();
    for (auto it = c.begin(); it != c.end();) {
        // Sweeps come every 60 frames, so a text goes 301 to 360 frames after its last use. One
        // last used at frame 0 survives the sweep at 300 (0 < 0 fails) and goes at 360 (0 < 60).
        if (it->second.lastUsed < textFrame - forgetAfterFrames) it = c.erase(it);
        else ++it;
    }
}

void TextCache::clear() { cache().clear(); }
