/*
 * Gives each animation test its own engine and lets it build rigs from JSON text. animated() puts
 * an AnimDummy and an Animator on one object and remembers that dummy; frame() and frames() then
 * step the engine, and the dummy's fields and recorded calls show what a clip wrote and fired. A
 * test must have set dummy, as animated() does, before it calls count().
 */
#pragma once
// An engine with only the animation system, a component with one field of each animatable kind,
// and controllers written inline.

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

enum class Mood { Calm, Angry };

class AnimDummy : public Component {
public:
    float power = 0;
    Color tint;
    int frame = 0;
    bool lit = false;
    glm::vec2 offset{0};
    Mood mood = Mood::Calm;
    std::string caption;
    std::vector<int> marks;  // not animatable
    // Handlers append in the order they fire, with any argument after a colon: hitN(2) leaves
    // "hitN:2".
    std::vector<std::string> calls;

    void hit() { calls.push_back("hit"); }
    void hitN(int n) { calls.push_back("hitN:" + std::to_string(n)); }
};

struct AnimFixture : ::testing::Test {
    AnimFixture() {
        Log::setEcho(false);
        Log::mark();
        engine.addSystem(std::make_unique<AnimationSystem>(engine));
    }
    ~AnimFixture() override { Log::setEcho(true); }

    Engine engine;

    static std::shared_ptr<AnimatorController> controller(const std::string& json) {
        auto c = AnimatorController::fromText(json, "inline.controller.json");
        EXPECT_NE(c, nullptr);
        return c;
    }
    /// An object with an animator playing `json`, and a dummy component to animate.
    Animator* animated(const std::string& json, const std::string& name = "Rig") {
        GameObject* g = engine.createObject(name);
        dummy = g->addComponent<AnimDummy>();
        Animator* a = g->addComponent<Animator>();
        a->controller = {"inline.controller.json", controller(json)};
        return a;
    }
    GameObject* child(GameObject* parent, const std::string& name) {
        GameObject* c = engine.createObject(name);
        c->transform().setParent(&parent->transform(), false);
        return c;
    }
    // The default step of 0.125 s is exact in binary, so two or four frames land exactly on keys
    // at 0.25 or 0.5 s.
    void frame(float dt = 0.125f) { engine.runFrame(dt); }
    void frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    size_t count(const std::string& call) const {
        return static_cast<size_t>(std::count(dummy->calls.begin(), dummy->calls.end(), call));
    }

    // The dummy of the latest animated() call; building a second rig replaces it.
    AnimDummy* dummy = nullptr;
};
