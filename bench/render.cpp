// Rendering costs on the software renderer at 1280 x 720 (the headless and CI path; phones use
// the accelerated one). Figures to compare with the budget: a frame of 1,500 sprites (a third of
// them rotated) and 60 interface elements, median at most 12 ms; rasterising 100 SVG sprites at
// 256 px at most 150 ms cold, and nothing rasterised again when warm.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/AssetPath.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Both the frame scene and the rasterising benchmark cycle through these pictures by index.
const char* const worldArt[] = {"sprites/world/beetle.svg", "sprites/world/bush.svg", "sprites/world/ground.svg",
                                "sprites/hero/head.svg",    "sprites/hero/torso.svg", "sprites/ui/icon-fire.svg",
                                "sprites/ui/button-close.svg", "sprites/ui/icon-jump.svg"};

// Gives the raw SVG text instead of a Sprite, so that BM_Rasterise100Svg can append to it and make
// distinct pictures.
std::string readAsset(const std::string& path) {
    std::string file, text;
    AssetPath::resolve(path, file, "bench");
    AssetPath::readFile(file, text);
    return text;
}

// Builds the whole test scene in its constructor. The engine owns the systems and objects;
// renderer and rotated are plain pointers into it, valid only while the engine lives and those
// objects are not destroyed.
struct Scene {
    Engine engine{CANOPY_ASSET_DIR};
    RenderSystem* renderer = nullptr;
    // Every third sprite, 500 of 1,500; frameOfSprites turns these when spinning.
    std::vector<Transform*> rotated;

    explicit Scene(int sprites, int uiElements) {
        Log::setEcho(false);
        // A fixed seed puts the sprites at the same places and angles in every run, so that runs
        // can be compared.
        Random::seed(7);
        BackendOptions o;
        o.width = 1280, o.height = 720;
        std::string error;
        renderer = engine.addSystem(std::make_unique<RenderSystem>(makeBackend(o, error), true));
        auto* ui = engine.addSystem(std::make_unique<UiSystem>());
        // Hands the interface to the renderer as a further source of things to draw, so its
        // elements are part of the measured frame.
        renderer->addSource(ui);
        GameObject* cam = engine.createObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().localPosition = {0, 0, -10};
        cam->addComponent<Camera>()->orthographicSize = 2.8f;  // the game's zoom: about 129 px per unit here

        std::vector<std::shared_ptr<Sprite>> art;
        for (const char* path : worldArt) art.push_back(Sprite::load(path));
        for (int i = 0; i < sprites; ++i) {
            GameObject* g = engine.createObject("Sprite");
            // The camera shows 2.8 units up and down and about 4.98 to each side at this window
            // shape, so these ranges place every sprite within view.
            g->transform().localPosition = {Random::range(-4.8f, 4.8f), Random::range(-2.6f, 2.6f), Random::range(0.0f, 5.0f)};
            // About 64 px on screen: half a world unit, whatever the art's own size.
            const auto& s = art[size_t(i) % art.size()];
            // Scales by the longer side to keep the proportions: art of 2 x 1 units gets k = 0.25
            // and ends up 0.5 x 0.25.
            float k = 0.5f / std::max(s->worldSize().x, s->worldSize().y);
            g->transform().localScale = {k, k, 1};
            auto* r = g->addComponent<SpriteRenderer>();
            r->setSprite(s);
            // Spreads the sprites over five layers. There are eight pictures, and 5 and 8 share no
            // factor, so every picture turns up in every layer and neighbours in draw order
            // differ.
            r->sortingOrder = i % 5;
            if (i % 3 == 0) {
                g->transform().setLocalAngleZ(Random::range(0.0f, 360.0f));
                rotated.push_back(&g->transform());
            }
        }

        GameObject* canvas = engine.createObject("Canvas");
        canvas->addComponent<RectTransform>();
        canvas->addComponent<Canvas>();
        canvas->addComponent<CanvasScaler>();
        auto button = Sprite::load("sprites/ui/button.svg");
        auto round = Sprite::load("sprites/ui/round-button.svg");
        for (int i = 0; i < uiElements; ++i) {
            GameObject* g = engine.createObject("Element");
            g->transform().setParent(&canvas->transform(), false);
            auto* rt = g->addComponent<RectTransform>();
            // Anchors and pivot at zero make anchoredPosition a plain offset from one corner of
            // the canvas.
            rt->anchorMin = rt->anchorMax = {0, 0};
            rt->pivot = {0, 0};
            int kind = i % 3;  // a button, its label, a round control
            // Elements come in threes that share a column, ten columns to a row, with kind moving
            // each up by 10. Element 31 has kind 1, column 0 and row 1, so it lies at (80, 390).
            // The 60 elements fill two rows.
            rt->anchoredPosition = {float(80 + (i / 3) % 10 * 180), float(80 + (i / 30) * 300 + kind * 10)};
            rt->sizeDelta = kind == 2 ? glm::vec2(140, 140) : glm::vec2(160, 96);
            if (kind == 1) {
                auto* t = g->addComponent<Text>();
                t->text = cat("Item ", i);
                t->fontSize = 36;
            } else {
                auto* img = g->addComponent<Image>();
                img->setSprite(kind == 0 ? button : round);
                img->type = kind == 0 ? ImageType::Sliced : ImageType::Simple;
                g->addComponent<Button>();
            }
        }
    }
    // The echo setting is shared by the whole process, so it is turned back on for what runs next.
    ~Scene() { Log::setEcho(true); }
};

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts the caller's list in place, so the order of the frames is lost. With 120 frames the median
// is index 60 and p90 index 108; an empty list reports zeros.
void reportMedian(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["p90_ms"] = frames.empty() ? 0 : frames[frames.size() * 9 / 10];
    state.counters["max_ms"] = frames.empty() ? 0 : frames.back();
}

void frameOfSprites(benchmark::State& state, bool spinning) {
    Scene scene(int(state.range(0)), 60);
    // Warm-up: every picture prepared once (and, spinning, a whole turn of every sprite, so that
    // each baked angle exists; a first turn costs about one bake per new angle).
    for (int i = 0; i < (spinning ? 360 : 5); ++i) {
        // Steps of one degree visit every angle that the timed loop, with its steps of three
        // degrees from the same start, comes to later. A timed step that is not a multiple of this
        // one would meet angles not yet baked.
        if (spinning)
            for (Transform* t : scene.rotated) t->setLocalAngleZ(t->localAngleZ() + 1.0f);
        scene.engine.runFrame(1.0f / 60.0f);
    }
    std::vector<double> frames;
    for (auto _ : state) {
        // Turning the sprites happens before the clock starts, so it is not in median_ms, though
        // the time the benchmark library itself reports includes it.
        if (spinning)
            for (Transform* t : scene.rotated) t->setLocalAngleZ(t->localAngleZ() + 3.0f);
        auto start = std::chrono::steady_clock::now();
        scene.engine.runFrame(1.0f / 60.0f);
        frames.push_back(ms(std::chrono::steady_clock::now() - start));
    }
    reportMedian(state, frames);
    // These describe the last frame drawn, not a sum or average over the run.
    state.counters["drawn"] = scene.renderer->lastStats().commands;
    state.counters["cache_MiB"] = double(scene.renderer->lastStats().cachedBytes) / (1 << 20);
}

void BM_FrameSpritesAndUi(benchmark::State& state) { frameOfSprites(state, false); }
void BM_FrameSpritesAndUiSpinning(benchmark::State& state) { frameOfSprites(state, true); }

// 100 different SVG pictures drawn at 256 px: the first frame rasterises each once, a second
// frame finds them all prepared.
void BM_Rasterise100Svg(benchmark::State& state) {
    Log::setEcho(false);
    std::vector<std::string> texts;
    // The files are read once here, so that no round measures disk access.
    for (const char* path : worldArt) texts.push_back(readAsset(path));
    std::vector<double> cold, warm;
    uint64_t rasterisedWarm = 0;
    for (auto _ : state) {
        // The timer is paused at both ends of the inner block: building the engine and sprites is
        // left out, and so is destroying them at the closing brace. A new engine each round gives
        // the cold draw a new renderer and new sprites.
        state.PauseTiming();
        {
            Engine engine{CANOPY_ASSET_DIR};
            BackendOptions o;
            o.width = 1280, o.height = 720;
            std::string error;
            auto* renderer = engine.addSystem(std::make_unique<RenderSystem>(makeBackend(o, error), false));
            GameObject* cam = engine.createObject("Main Camera");
            cam->tag = "MainCamera";
            auto* camera = cam->addComponent<Camera>();
            camera->orthographicSize = 3.6f;  // 100 px per unit at 720 px
            for (int i = 0; i < 100; ++i) {
                // A distinct file each: the same art with its own comment, as 100 asset files would be.
                auto sprite = Sprite::fromSvg(texts[size_t(i) % texts.size()] + cat("<!-- ", i, " -->"), cat("art", i));
                GameObject* g = engine.createObject("Sprite");
                // At 100 px per unit, 2.56 units are 256 px. A picture whose longer side is 1.28
                // units gets k = 2.
                float k = 2.56f / std::max(sprite->worldSize().x, sprite->worldSize().y);
                g->transform().localScale = {k, k, 1};
                // A grid of 10 x 10 from -3 to 2.4 on both axes, inside the 3.6 units the camera
                // shows up and down. The pictures are wider than the 0.6 step and overlap.
                g->transform().localPosition = {float(i % 10) * 0.6f - 3, float(i / 10) * 0.6f - 3, 0};
                g->addComponent<SpriteRenderer>()->setSprite(sprite);
            }
            // The library's own time covers both draws together; cold and warm are told apart only
            // by the clock readings below.
            state.ResumeTiming();
            auto start = std::chrono::steady_clock::now();
            renderer->drawNow();
            cold.push_back(ms(std::chrono::steady_clock::now() - start));
            // The counter is not tied to this renderer and keeps running, so only its change
            // across the second draw is added.
            uint64_t before = Sprite::rasterisationCount();
            start = std::chrono::steady_clock::now();
            renderer->drawNow();
            warm.push_back(ms(std::chrono::steady_clock::now() - start));
            rasterisedWarm += Sprite::rasterisationCount() - before;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    std::sort(cold.begin(), cold.end());
    std::sort(warm.begin(), warm.end());
    // Safe to index, since each iteration adds one value to both lists. Of five values this takes
    // the third.
    state.counters["cold_ms"] = cold[cold.size() / 2];
    state.counters["warm_ms"] = warm[warm.size() / 2];
    state.counters["warm_rasterised"] = double(rasterisedWarm);
    Log::setEcho(true);
}

}  // namespace

BENCHMARK(BM_FrameSpritesAndUi)->Arg(1500)->Unit(benchmark::kMillisecond)->Iterations(120);
// The fixed 120 frames at three degrees each make one full turn, and they give both frame
// benchmarks the same number of samples for their percentiles.
BENCHMARK(BM_FrameSpritesAndUiSpinning)->Arg(1500)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_Rasterise100Svg)->Unit(benchmark::kMillisecond)->Iterations(5);
