#pragma once
// A component that records every callback it receives, for order tests.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"

#include <string>
#include <vector>

inline std::vector<std::string>& callLog() {
    static std::vector<std::string> log;
    return log;
}

class Probe : public Component {
public:
    static inline std::string nextLabel;  // so that awake, run inside addComponent, knows its label
    std::string label = nextLabel;
    Ref<GameObject> target;
    Ref<Probe> peer;
    std::vector<Ref<GameObject>> targets;
    int counter = 0;

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override {
        ++counter;
        note("update");
    }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

    void note(const char* what) { callLog().push_back(label + "." + what); }
};

/// A quiet engine for tests: no modules, log lines not echoed.
struct EngineFixture {
    EngineFixture() {
        Log::setEcho(false);
        callLog().clear();
    }
    ~EngineFixture() { Log::setEcho(true); }
    Engine engine;
    void frame(float dt = 1.0f / 60.0f) { engine.runFrame(dt); }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    Probe* probe(GameObject* g, const std::string& label) {
        Probe::nextLabel = label;
        auto* p = g->addComponent<Probe>();
        Probe::nextLabel.clear();
        return p;
    }
};
