#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Sprite.h"

#include <glm/vec2.hpp>

/// Draws a sprite at its object's transform (position, rotation, scale; a negative scale
/// mirrors it). Sprites draw back to front by sortingOrder, then by z (farther first).
class SpriteRenderer : public Component {
public:
    Asset<Sprite> sprite;
    Color color;            // tint, multiplied into the picture
    bool visible = true;    // drawn only when visible and the component is enabled
    int sortingOrder = 0;   // drawing order; see the art notes for the bands
    bool flipX = false, flipY = false;

    /// World-space corners of the drawn picture (bottom left, bottom right, top right, top left);
    /// false when there is nothing to draw.
    bool worldCorners(glm::vec2 out[4]) const;
    /// Axis-aligned world bounds (min, max); false when there is nothing to draw.
    bool worldBounds(glm::vec2& min, glm::vec2& max) const;
    void setSprite(const std::shared_ptr<Sprite>& s) { sprite = {s ? s->name() : std::string(), s}; }
};
