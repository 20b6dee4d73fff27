#pragma once
// The size of what is drawn, in pixels: the window's drawable area, or the headless frame.
// Screen positions everywhere in the engine are pixels with the origin at the top left, y down.

#include <glm/vec2.hpp>

class Screen {
public:
    static int width();
    static int height();
    static glm::vec2 size() { return {float(width()), float(height())}; }
    /// Set by the renderer when the window changes size; tests set it to lay out without a window.
    static void setSize(int width, int height);
};
