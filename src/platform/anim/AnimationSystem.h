#pragma once
// Advances every live animator once a frame, after the updates (so what game code set this frame,
// triggers included, shows in this frame's pose). Animators far from the main camera (outside its
// view grown by `cullMargin`) keep time, transitions and events but skip what only shows; one the
// camera reaches in lateUpdate is posed before anything is drawn.

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

#include <vector>

class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}
    void afterUpdate() override;
    void beforeRender() override;

    /// Units beyond the camera's view on every side where poses are still written: the reach of
    /// the largest rig from its object's origin, plus how far the camera moves in a frame.
    float cullMargin = 4;
    /// Units per second an object and the camera may close on each other without a teleport: a far
    /// rig is tested again only when it could have come that far.
    float closingSpeed = 30;
    /// Off: every animator writes its whole pose every frame.
    bool culling = true;

    /// Animators that left their looks unwritten in the last frame (after the catch-up).
    size_t culledCount() const { return culled_.size(); }

private:
    bool view(AnimView& out) const;

    Engine& engine_;
    std::vector<Animator*> batch_;  // reused each frame
    std::vector<ObjectId> culled_;  // ids: an event handler may destroy an animator after it ran
    AnimView view_;                 // the view the frame's animators were culled against
};
