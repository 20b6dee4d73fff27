/*
 * Works out where a sprite lands in the world and lists the component's fields for reflection. The
 * corners are laid out around the pivot, flipped, then transformed; the bounds are the box around
 * those corners. Neither looks at visible.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/GameObject.h"

#include <algorithm>
#include <glm/common.hpp>

REFLECT_COMPONENT(SpriteRenderer) {
    t.field("sprite", &SpriteRenderer::sprite);
    t.field("color", &SpriteRenderer::color);
    t.field("visible", &SpriteRenderer::visible);
    t.field("sortingOrder", &SpriteRenderer::sortingOrder);
    t.field("flipX", &SpriteRenderer::flipX);
    t.field("flipY", &SpriteRenderer::flipY);
}

bool SpriteRenderer::worldCorners(glm::vec2 out[4]) const {
    const Sprite* s = sprite.get();
    if (!s) return false;
    glm::vec2 size = s->worldSize();
    // Puts the pivot at the local origin: a 2 x 1 picture with pivot (0.5, 0) spans (-1, 0) to (1,
    // 1).
    glm::vec2 lo = -s->pivot() * size, hi = lo + size;
    glm::mat4 m = transform()->localToWorldMatrix();
    const glm::vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    // A flip mirrors the picture about its pivot, like a negative scale on that axis.
    glm::vec2 mirror{flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f};
    for (int i = 0; i < 4; ++i) {
        glm::vec4 w = m * glm::vec4(local[i] * mirror, 0, 1);
        out[i] = {w.x, w.y};
    }
    return true;
}

bool SpriteRenderer::worldBounds(glm::vec2& min, glm::vec2& max) const {
    glm::vec2 c[4];
    if (!worldCorners(c)) return false;
    // Starting from a real corner keeps the origin out of the box.
    min = max = c[0];
    for (int i = 1; i < 4; ++i) min = glm::min(min, c[i]), max = glm::max(max, c[i]);
    return true;
}
