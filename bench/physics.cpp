// Fixed-step cost of a busy physics scene: 1,000 dynamic boxes dropped in stacks onto a floor of
// 2,000 static boxes, with 500 static trigger zones overlapping the stacks. Each iteration is one
// engine frame of exactly one fixed step, from the drop until the stacks have settled (6 s).

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

/// Counts trigger notices so that dispatch is part of the cost.
class ZoneCounter : public Component {
public:
    static inline long notices = 0;
    void onTriggerEnter(Collider&) override { ++notices; }
    void onTriggerStay(Collider&) override { ++notices; }
    void onTriggerExit(Collider&) override { ++notices; }
};

GameObject* makeBox(Engine& e, float x, float y, float size, bool dynamic, bool trigger) {
    GameObject* g = e.createObject(dynamic ? "Crate" : trigger ? "Zone" : "Floor");
    g->transform().localPosition = {x, y, 0};
    auto* c = g->addComponent<BoxCollider>();
    c->size = {size, size};
    c->isTrigger = trigger;
    if (dynamic) g->addComponent<Rigidbody>();
    if (trigger) g->addComponent<ZoneCounter>();
    return g;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void SettlingBoxes(benchmark::State& state) {
    Log::setEcho(false);
    ZoneCounter::notices = 0;
    Engine engine;
    PhysicsSystem& physics = PhysicsSystem::install(engine, {0, -30});
    for (int i = 0; i < 2000; ++i)
        makeBox(engine, static_cast<float>(i), 0, 1.0f, false, false);
    for (int column = 0; column < 250; ++column)
        for (int level = 0; level < 4; ++level)
            makeBox(engine, 4.0f + 8.0f * column + 0.05f * level, 1.6f + 1.1f * level, 0.9f, true, false);
    for (int i = 0; i < 500; ++i)
        makeBox(engine, 4.0f + 4.0f * i, 2.0f, 2.0f, false, true);

    std::vector<double> steps;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.runFrame(Time::fixedDeltaTime);
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        steps.push_back(s * 1e3);
    }
    state.counters["median_ms"] = median(steps);
    state.counters["median_first100_ms"] =
        median({steps.begin(), steps.begin() + std::min<size_t>(100, steps.size())});
    state.counters["median_last100_ms"] =
        median({steps.end() - std::min<ptrdiff_t>(100, std::ssize(steps)), steps.end()}); // asleep by then
    state.counters["max_ms"] = steps.empty() ? 0 : *std::max_element(steps.begin(), steps.end());
    state.counters["bodies"] = physics.bodyCount();
    state.counters["contacts"] = physics.contactCount();
    int awake = 0;
    for (Rigidbody* rb : engine.findObjectsOfType<Rigidbody>())
        awake += !rb->isSleeping();
    state.counters["awake_at_end"] = awake;
    state.counters["trigger_notices"] = static_cast<double>(ZoneCounter::notices);
}
BENCHMARK(SettlingBoxes)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace
