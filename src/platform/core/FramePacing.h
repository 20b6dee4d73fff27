#pragma once
// How the app paces windowed frames: the rendering module says whether presenting a frame waits
// for the display's vertical sync; when it does not, the app caps the rate itself.

class FramePacing {
public:
    /// Set by the renderer once it knows whether presenting waits for vsync.
    static void setVsync(bool on);
    static bool vsync();
};
