/*
 * Registers the text component and its enums for reflection, and converts its world-unit sizes to
 * the pixels TextCache measures in, then back to world units.
 */
#include "platform/render/TextMesh.h"

#include <algorithm>
#include <cmath>

REFLECT_ENUM(TextAnchor, {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
                          {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
REFLECT_ENUM(TextAlign, {{"Left", 0}, {"Center", 1}, {"Right", 2}});

REFLECT_COMPONENT(TextMesh) {
    t.field("text", &TextMesh::text);
    t.field("font", &TextMesh::font);
    t.field("characterSize", &TextMesh::characterSize);
    t.field("color", &TextMesh::color);
    t.field("anchor", &TextMesh::anchor);
    t.field("alignment", &TextMesh::alignment);
    t.field("sortingOrder", &TextMesh::sortingOrder);
    t.field("wrapWidth", &TextMesh::wrapWidth);
}

glm::vec2 TextMesh::measure(const std::string& s) const {
    TextStyle style;
    style.font = font.get();
    style.pixelSize = std::max(1, int(std::lround(characterSize * referencePixelsPerUnit)));
    // A positive width becomes at least 1 pixel because 0 means no wrapping: 0.004 units is 0.4
    // pixels, which would round to 0.
    style.wrapWidth = wrapWidth > 0 ? std::max(1, int(std::lround(wrapWidth * referencePixelsPerUnit))) : 0;
    style.align = alignment;
    return glm::vec2(TextCache::measure(s, style)) / referencePixelsPerUnit;
}

glm::vec2 anchorPivot(TextAnchor anchor) {
    int i = int(anchor);
    // Values run row by row from the top left: LowerCenter is 7, so 7 % 3 = 1 gives x 0.5 and 7 /
    // 3 = 2 gives y 0.
    return {float(i % 3) * 0.5f, 1.0f - float(i / 3) * 0.5f};
}
