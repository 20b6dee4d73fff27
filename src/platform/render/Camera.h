#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0, 0, 1};
    glm::vec3 point(float distance) const { return origin + direction * distance; }
};

/// An orthographic camera looking down +z at the x-y plane from its object's position.
class Camera : public Component {
public:
    float orthographicSize = 5;  // half the visible height, world units
    Color backgroundColor = Color::fromHex(0x81d4fa);
    int depth = 0;  // of several active cameras the one with the lowest depth draws the world

    /// The active camera on an object tagged "MainCamera", else the first active camera; null if none.
    static Camera* main();

    /// Screen pixels per world unit at the current screen height.
    float pixelsPerUnit() const;
    /// Width and height of the visible world, units.
    glm::vec2 viewSize() const;
    /// The world rectangle on screen (x-y corners, units), grown by `margin` units on every side.
    void viewBounds(glm::vec2& lo, glm::vec2& hi, float margin = 0) const;
    /// A screen point (pixels, top left origin) as a world point on the camera's z = 0 plane.
    glm::vec3 screenToWorldPoint(glm::vec2 screen) const;
    /// A world point as screen pixels (top left origin).
    glm::vec2 worldToScreenPoint(glm::vec3 world) const;
    /// The ray from a screen point into the scene (+z), starting at the camera's depth.
    Ray screenPointToRay(glm::vec2 screen) const;
};
