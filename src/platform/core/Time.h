#pragma once
// Game time. Everything the game does with time goes through here, never through a system clock.

#include <cstdint>

class Time {
public:
    static constexpr float fixedDeltaTime = 0.02f;  // s of scaled time per physics step

    /// Scaled seconds of this frame; inside fixedUpdate, the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    /// 0 pauses (no fixed steps, physics or scaled waits); 1 is normal speed.
    static void setTimeScale(float scale);
    /// Scaled seconds since start-up.
    static double time();
    /// Unscaled seconds since start-up.
    static double realtimeSinceStartup();
    /// Scaled seconds since the current scene finished loading.
    static double timeSinceLevelLoad();
    static int64_t frameCount();
    static bool inFixedStep();
};
