#pragma once
// Advances every live animator once a frame, after the updates (so what game code set this frame,
// triggers included, shows in this frame's pose).

#include "platform/core/Engine.h"

#include <vector>

class Animator;

class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}
    void afterUpdate() override;

private:
    Engine& engine_;
    std::vector<Animator*> batch_;  // reused each frame
};
