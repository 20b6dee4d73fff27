// Frame cost of many updating objects, and the cost of cloning a large template.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"

#include <benchmark/benchmark.h>

namespace {

// update() does almost nothing, so a frame of these shows mainly the engine's cost per object. It
// does not use buddy, which is there to give the cloning benchmark references between objects.
class Spinner : public Component {
public:
    float speed = 90;  // degrees per second
    float angle = 0;
    Ref<GameObject> buddy;
    void update() override { angle += speed * Time::deltaTime(); }
};

// Has no update(), and adds a number and a string to each cloned object.
class Tag : public Component {
public:
    int value = 1;
    std::string label = "part";
};

REFLECT_COMPONENT(Spinner) {
    t.field("speed", &Spinner::speed);
    t.field("angle", &Spinner::angle);
    t.field("buddy", &Spinner::buddy);
}
REFLECT_COMPONENT(Tag) {
    t.field("value", &Tag::value);
    t.field("label", &Tag::label);
}

void FrameOfUpdatingObjects(benchmark::State& state) {
    Log::setEcho(false);
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.createObject("o")->addComponent<Spinner>();
    // Keeps first-frame work out of the timing.
    engine.runFrame(1 / 60.0f);
    for (auto _ : state) engine.runFrame(1 / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameOfUpdatingObjects)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 200 objects in a tree of depth 3, two components each (Spinner + Tag) = 400 components.
void InstantiateLargeTemplate(benchmark::State& state) {
    Log::setEcho(false);
    Engine engine;
    Scene& store = engine.templateStore();
    GameObject* root = engine.createObject("Root", &store);
    std::vector<GameObject*> all{root};
    for (int i = 1; i < 200; ++i) {
        GameObject* g = engine.createObject("Part" + std::to_string(i), &store);
        // Four children to a parent: objects 1 to 4 hang under the root, 5 to 8 under object 1,
        // and object 199 under 49, then 12, 2 and the root.
        g->transform().setParent(&all[static_cast<size_t>(i - 1) / 4]->transform());
        all.push_back(g);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        auto* s = all[i]->addComponent<Spinner>();
        // As 7 and 200 share no factor, each object is the buddy of exactly one: 30 points to 210
        // % 200 = 10, and the root to itself. All references stay inside the template.
        s->buddy = all[(i * 7) % all.size()];
        if (i > 0) all[i]->addComponent<Tag>();
    }
    root->addComponent<Tag>();
    for (auto _ : state) {
        GameObject* copy = engine.instantiate(root);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // Destroying the copy, untimed, keeps the scene from growing with each iteration.
        engine.destroyImmediate(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(InstantiateLargeTemplate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
