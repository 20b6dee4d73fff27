#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

#include <glm/vec4.hpp>

/// Base of drawn interface elements (Image, Text).
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;     // receives touches (and so blocks what is under it)
    glm::vec4 touchMargin{0.0f};   // canvas units added to the touch area: left, bottom, right, top

    /// Colour a button's state multiplies in (pressed, disabled); set by the Button each frame.
    Color stateTint;
};
