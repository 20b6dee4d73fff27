#pragma once

#include "platform/core/Engine.h"

/// Takes in the frame's input first thing each frame: SDL's events when there is a window (keys,
/// mouse, touches, gamepads, F11 for full screen, closing the window), then what was pushed.
class InputSystem : public EngineSystem {
public:
    /// With `platformEvents`, reads SDL's event queue each frame (windowed runs).
    explicit InputSystem(bool platformEvents);
    ~InputSystem() override;
    void beginFrame() override;

private:
    bool platformEvents_;
};
