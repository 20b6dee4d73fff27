#include "platform/anim/AnimationSystem.h"

#include "platform/core/Modules.h"
#include "platform/render/Camera.h"

#include <algorithm>

bool AnimationSystem::view(AnimView& out) const {
    if (!culling) return false;
    Camera* camera = Camera::main();
    if (!camera) return false;  // nothing draws the world, so nothing is known to be unseen
    camera->viewBounds(out.lo, out.hi, cullMargin);
    out.reach = closingSpeed * std::max(engine_.deltaTime(), engine_.unscaledDeltaTime());
    return true;
}

void AnimationSystem::afterUpdate() {
    // A copy: event handlers may create animators. Destruction is deferred, so pointers hold;
    // an animator switched off by an earlier one's track is skipped.
    batch_.clear();
    culled_.clear();
    for (Component* c : engine_.componentsOfType(typeid(Animator))) batch_.push_back(static_cast<Animator*>(c));
    const AnimView* seen = view(view_) ? &view_ : nullptr;
    for (Animator* a : batch_) {
        if (!a->isActiveAndEnabled()) continue;
        a->evaluate(a->updateMode == AnimatorUpdateMode::UnscaledTime ? engine_.unscaledDeltaTime() : engine_.deltaTime(), seen);
        if (a->poseCulled()) culled_.push_back(a->id());
    }
}

void AnimationSystem::beforeRender() {
    if (culled_.empty()) return;
    AnimView now;
    if (!view(now)) {
        // The camera went away: nothing is culled against it any more.
        now.lo = glm::vec2(-1e30f), now.hi = glm::vec2(1e30f);
    } else {
        // What is on screen now still lies inside the rectangle the animators were checked
        // against (the usual follow step is far below the margin): nothing culled can show.
        glm::vec2 lo = now.lo + glm::vec2(cullMargin), hi = now.hi - glm::vec2(cullMargin);
        if (view_.contains(lo) && view_.contains(hi)) return;
    }
    // The camera moved (or zoomed) past what was checked: whatever it reached gets its pose now.
    size_t kept = 0;
    for (ObjectId id : culled_) {
        auto* a = static_cast<Animator*>(ObjectTable::find(id));
        if (!a || !a->isActiveAndEnabled() || a->catchUp(now)) continue;
        culled_[kept++] = id;
    }
    culled_.resize(kept);
}

namespace {
[[maybe_unused]] const bool installed = registerModule("anim", Phase::Animation, [](Engine& engine, const AppConfig&) {
    engine.addSystem(std::make_unique<AnimationSystem>(engine));
});
}  // namespace
