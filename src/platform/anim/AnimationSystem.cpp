#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/core/Modules.h"

void AnimationSystem::afterUpdate() {
    // A copy: event handlers may create animators. Destruction is deferred, so pointers hold;
    // an animator switched off by an earlier one's track is skipped.
    batch_.clear();
    for (Component* c : engine_.componentsOfType(typeid(Animator))) batch_.push_back(static_cast<Animator*>(c));
    for (Animator* a : batch_) {
        if (!a->isActiveAndEnabled()) continue;
        a->evaluate(a->updateMode == AnimatorUpdateMode::UnscaledTime ? engine_.unscaledDeltaTime() : engine_.deltaTime());
    }
}

namespace {
[[maybe_unused]] const bool installed = registerModule("anim", 30, [](Engine& engine, const AppConfig&) {
    engine.addSystem(std::make_unique<AnimationSystem>(engine));
});
}  // namespace
