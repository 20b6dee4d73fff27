#pragma once
// One picture to draw, resolved to screen pixels. The renderer's sources (sprites, text,
// particles, canvases) produce these; a back end draws them in order.

#include "platform/core/Color.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

class Sprite;

enum class DrawStyle : uint8_t { Simple, Sliced, Radial };

struct DrawCommand {
    const Sprite* sprite = nullptr;  // null: a solid rectangle of `tint`
    // Screen pixels (top left origin) of the picture's own bottom left, bottom right, top right
    // and top left; a mirrored quad (negative scale) comes out as a flip.
    glm::vec2 corners[4];
    glm::vec2 uvMin{0, 0}, uvMax{1, 1};  // the part of the sprite shown, 0..1 from its top left
    Color tint;
    DrawStyle style = DrawStyle::Simple;
    float borderScale = 1;       // sliced: screen pixels per sprite pixel for the borders
    float fillAmount = 1;        // radial: 0..1
    int fillOrigin = 0;          // radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    bool volatileTint = false;   // the tint changes often (particles, fades): applied when drawn, never baked

    /// An axis-aligned rectangle, x0 < x1 and y0 < y1 in screen pixels.
    static DrawCommand rect(const Sprite* sprite, glm::vec2 topLeft, glm::vec2 bottomRight, Color tint) {
        DrawCommand c;
        c.sprite = sprite;
        c.corners[0] = {topLeft.x, bottomRight.y};
        c.corners[1] = bottomRight;
        c.corners[2] = {bottomRight.x, topLeft.y};
        c.corners[3] = topLeft;
        c.tint = tint;
        return c;
    }
};

/// The placement a back end derives from a command's corners.
struct QuadPlacement {
    glm::vec2 center{0, 0};
    float width = 0, height = 0;  // px, before rotation
    float angle = 0;              // degrees clockwise on screen
    bool flipY = false;           // a mirror, expressed as a vertical flip plus the angle
    glm::vec2 boundsMin{0, 0}, boundsMax{0, 0};
};

QuadPlacement placeQuad(const DrawCommand& c);
