// Loading a scene file: parse, build and wake 2,000 objects with typical components (a few
// fields each, some references), from the text the scene writer produces.

#include "platform/reflect/SceneIO.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

enum class BenchState { Idle, Patrol, Chase };

// All four fields registered further down differ in kind (number, vector, enum, object reference),
// so one component exercises several sorts of value.
class BenchMover : public Component {
public:
    float speed = 2; // units per second
    glm::vec2 direction{1, 0};
    BenchState state = BenchState::Idle;
    Ref<GameObject> target;
    // Has no t.field entry in the registration below, unlike the fields above it.
    int awakes = 0;
    void awake() override { ++awakes; }
};

class BenchHealth : public Component {
public:
    int hp = 3;
    std::string label;
    Color tint;
    std::vector<Ref<GameObject>> allies;
};

// The numbers repeat the enum's implicit values (Idle 0, Patrol 1, Chase 2), so inserting or
// reordering an enumerator means changing this table too.
REFLECT_ENUM(BenchState, {{"Idle", 0}, {"Patrol", 1}, {"Chase", 2}});
REFLECT_COMPONENT(BenchMover) {
    t.field("speed", &BenchMover::speed);
    t.field("direction", &BenchMover::direction);
    t.field("state", &BenchMover::state);
    t.field("target", &BenchMover::target);
}
REFLECT_COMPONENT(BenchHealth) {
    t.field("hp", &BenchHealth::hp);
    t.field("label", &BenchHealth::label);
    t.field("tint", &BenchHealth::tint);
    t.field("allies", &BenchHealth::allies);
}

constexpr int groups = 200, perGroup = 9; // 200 roots + 1,800 children = 2,000 objects

/// The benchmark scene as the writer puts it out.
std::string makeSceneText(Engine& engine) {
    std::vector<GameObject*> roots;
    for (int g = 0; g < groups; ++g) {
        GameObject* root = engine.createObject("Group" + std::to_string(g));
        root->transform().localPosition = {g * 3.5f, 0, 0};
        root->addComponent<BenchHealth>()->label = "group";
        roots.push_back(root);
        for (int i = 0; i < perGroup; ++i) {
            GameObject* item = engine.createObject("Item" + std::to_string(i));
            // The parent is set first, so the local position and angle that follow are given
            // relative to the group.
            item->transform().setParent(&root->transform(), false);
            item->transform().localPosition = {i * 0.5f, 1.25f, 0};
            item->transform().setLocalAngleZ(float(i * 10));
            item->layer = i % 4;
            auto* m = item->addComponent<BenchMover>();
            m->speed = 1.5f + float(i);
            m->direction = {i % 2 ? -1.0f : 1.0f, 0};
            // The cast is only valid for 0 to 2, which the remainder ensures: item 4 gives 4 % 3 =
            // 1, Patrol.
            m->state = BenchState(i % 3);
            auto* h = item->addComponent<BenchHealth>();
            h->hp = i + 1;
            h->label = "item";
            h->tint = Color::fromHex(0x80ff40);
        }
    }
    // References across the scene: to a neighbour group's item and to group roots.
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < perGroup; ++i) {
            // Items are found again by child index, so this loop must use the same perGroup as the
            // one that attached them.
            GameObject* item = roots[size_t(g)]->transform().getChild(i)->gameObject();
            // Needs this second pass because the next group did not exist yet while group g was
            // being built. The remainder closes the ring: group 199 targets group 0.
            item->getComponent<BenchMover>()->target =
                roots[size_t((g + 1) % groups)]->transform().getChild(i)->gameObject();
            // Items 0, 3 and 6 of a group get allies: their own root and the one seven groups on,
            // so group 195 refers to (195 + 7) % 200 = 2.
            if (i % 3 == 0)
                item->getComponent<BenchHealth>()->allies = {roots[size_t(g)],
                                                             roots[size_t((g + 7) % groups)]};
        }
    // The vector is copied because a vector of GameObject* does not convert to one of const
    // GameObject*.
    std::string text = SceneIO::write(std::vector<const GameObject*>(roots.begin(), roots.end()));
    // Drops the objects just written, so that the timed loads start from an empty scene. The
    // pointers in roots must not be used after this.
    engine.replaceActiveScene(std::make_unique<Scene>("Empty", -1));
    return text;
}

void LoadSceneFile(benchmark::State& state) {
    Log::setEcho(false);
    Engine engine;
    const std::string text = makeSceneText(engine);
    size_t objects = 0;
    using Clock = std::chrono::steady_clock;
    // Sums over all iterations, divided by the iteration count at the end.
    double parseMs = 0, buildMs = 0, wakeMs = 0;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::string error;
        auto parsed = SceneIO::parseText(text, "bench.json", error);
        auto t1 = Clock::now();
        std::vector<GameObject*> roots = SceneIO::build(*parsed, engine.activeScene());
        auto t2 = Clock::now();
        // Waking starts only after every root has been built, which also keeps the two costs
        // apart.
        for (GameObject* r : roots)
            engine.awakeAndEnable(r);
        // Freed before t3 is read, so that releasing the parse result is counted, under
        // wake_free_ms.
        parsed.reset();
        auto t3 = Clock::now();
        parseMs += ms(t0, t1);
        buildMs += ms(t1, t2);
        wakeMs += ms(t2, t3);
        // Counting and clearing stay out of the measured time. Without the clearing each load
        // would add another 2,000 objects to the same scene, and the count has to be read before
        // the replacement.
        state.PauseTiming();
        objects = engine.activeScene().objectCount();
        engine.replaceActiveScene(std::make_unique<Scene>("Empty", -1));
        state.ResumeTiming();
    }
    // Where the time goes, per load.
    double n = double(state.iterations());
    state.counters["parse_ms"] = parseMs / n;
    state.counters["build_ms"] = buildMs / n;
    state.counters["wake_free_ms"] = wakeMs / n;
    state.counters["objects"] = double(objects);
    state.counters["file_kB"] = double(text.size()) / 1024.0;
}
BENCHMARK(LoadSceneFile)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

/// The parse alone: the part a background load does off the main thread.
void ParseSceneFile(benchmark::State& state) {
    Log::setEcho(false);
    Engine engine;
    // The engine is needed only to produce this text; the loop below does not touch it.
    const std::string text = makeSceneText(engine);
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(SceneIO::parseText(text, "bench.json", error));
    }
}
BENCHMARK(ParseSceneFile)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace
