#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

#include <glm/vec2.hpp>

/// Draws the element's graphic four more times, offset diagonally and in `effectColor`, behind it.
class Outline : public Component {
public:
    Color effectColor = Color::fromHex(0x2b2118);
    glm::vec2 effectDistance{2, -2};  // canvas units
};
