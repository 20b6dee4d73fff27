#pragma once

#include <glm/vec2.hpp>

struct PointerEvent {
    int fingerId = 0;
    glm::vec2 position{0, 0};  // screen pixels, top left origin
    float heldSeconds = 0;     // since the pointer went down, unscaled
};

/// Implemented by components that take touches (Button). The event system gives each touch to
/// the topmost hit element, or the nearest parent of it that handles pointers; every touch is
/// tracked on its own, so one finger holding a button never blocks another.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    /// False: the touch is taken (it blocks what is below) but nothing happens.
    virtual bool acceptsPointer() const { return true; }
    virtual void pointerDown(const PointerEvent&) {}
    /// Every frame while the pointer that went down here stays down.
    virtual void pointerHeld(const PointerEvent&) {}
    /// The pointer that went down here was lifted (or cancelled), wherever it is now.
    virtual void pointerUp(const PointerEvent&) {}
    /// Lifted over this element after going down on it.
    virtual void pointerClick(const PointerEvent&) {}
};
