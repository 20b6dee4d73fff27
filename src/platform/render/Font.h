#pragma once
// Fonts and rendered text. Text is rendered white at its exact pixel size and cached; its colour
// is a tint. The game uses one rounded family (Comfortaa) with DejaVu Sans standing in for glyphs
// it lacks (a whole string switches font, SDL_ttf having no per-glyph fall-back).

#include "platform/render/Sprite.h"

#include <memory>
#include <string>

/// A font file. In data files: "font": "fonts/Comfortaa-Bold.ttf" (assets/fonts/, then the
/// system's font folders); an empty path is the default, Comfortaa Regular.
struct Font {
    std::string file;  // resolved path of the .ttf
    /// The font for an asset path; null and an error line when no such file is found.
    static std::shared_ptr<Font> load(const std::string& assetPath);
    static std::shared_ptr<Font> defaultFont();
    static std::shared_ptr<Font> boldFont();
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    const Font* font = nullptr;  // null: the default font
    int pixelSize = 32;
    int wrapWidth = 0;           // px; 0 keeps each line whole
    TextAlign align = TextAlign::Left;
};

class TextCache {
public:
    /// The text as a white sprite (1 pixel per unit of its own); null for an empty string.
    static std::shared_ptr<Sprite> get(const std::string& text, const TextStyle& style);
    /// Size the text would take, px (0 x 0 for an empty string).
    static glm::ivec2 measure(const std::string& text, const TextStyle& style);
    /// Line height of the font at that size, px.
    static int lineHeight(const TextStyle& style);
    /// Forgets texts unused for a while; the renderer calls it once a frame.
    static void endFrame();
    static void clear();
};
