// The real game: the game scene with its level templates, a level launched from the map and the
// hero walking right through it. Budgets: a frame (logic, physics, animation; no drawing) at most
// 1 ms; with 100x the level's enemies and coins at most 8 ms, growing close to linearly; drawing
// a frame at 1280 x 720 on the software renderer at most 6 ms; loading the game scene at most
// 150 ms; start-up to the first drawn frame at most 400 ms.
//
// Extra copies of enemies and coins are laid out level after level along x (each copy of the
// level's set one level width further on), so the camera only ever sees the level's own set.

#include "App.h"
#include "ScenarioRunner.h"
#include "enemies/BigEnemy.h"
#include "enemies/EnemyObject.h"
#include "enemies/FrogScript.h"
#include "enemies/PangolineScript.h"
#include "enemies/PatrollingEnemy.h"
#include "enemies/PlantEnemy.h"
#include "enemies/SmallEnemy.h"
#include "enemies/SnakeEnemyScript.h"
#include "enemies/SpiderScript.h"
#include "hero/Coins.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/core/Scene.h"
#include "platform/core/Random.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/SettingsStore.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int gameScene = 2;

// Starts the game as the app does, headless, on a data folder of its own.
class Game : public ScenarioHost {
public:
    Game() {
        Log::setEcho(false);
        dir_ = fs::temp_directory_path() / ("canopy-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        config_.headless = true;
        config_.dataDir = dir_.string();
        config_.assetDir = CANOPY_ASSET_DIR;
        config_.seed = 7;
        std::string error;
        if (!loadProjectSettings(config_.assetDir + "/project.json", project_, error)) std::abort();
        config_.gravity = project_.gravity;
        store_.open(config_.dataDir);
        Prefs::use(&store_);
        Random::seed(config_.seed);
    }
    ~Game() override {
        engine.reset();
        Prefs::use(nullptr);
        store_.close();
        fs::remove_all(dir_);
    }
    bool startGame(int sceneIndex, std::string& error) override {
        engine.reset();
        engine = std::make_unique<Engine>(config_.assetDir);
        engine->scenes().setBuildList(project_.scenes);
        installModules(*engine, config_);
        if (engine->scenes().loadSceneNow(sceneIndex)) return true;
        error = "scene did not load";
        return false;
    }
    void runFrame() override { engine->runFrame(config_.frameSeconds); }
    float frameSeconds() const override { return config_.frameSeconds; }

    /// Runs scenario text; aborts the benchmark when it fails.
    void play(const std::string& text) {
        std::ostringstream out;
        ScenarioRunner runner(*this, out);
        ScenarioResult r = runner.runText(text, "bench");
        if (!r.passed) {
            std::cerr << r.message << std::endl;
            std::abort();
        }
    }

    std::unique_ptr<Engine> engine;

private:
    fs::path dir_;
    AppConfig config_;
    ProjectSettings project_;
    SettingsStore store_;
};

bool isEnemyOrCoin(const GameObject& o) {
    return o.getComponent<Coins>() || o.getComponent<SmallEnemy>() || o.getComponent<FrogScript>() ||
           o.getComponent<BigEnemy>() || o.getComponent<PangolineScript>() || o.getComponent<PatrollingEnemy>() ||
           o.getComponent<PlantEnemy>() || o.getComponent<SnakeEnemyScript>() || o.getComponent<SpiderScript>() ||
           o.getComponent<EnemyObject>();
}

// The topmost object under a section (or the level root) that holds the enemy or coin.
void collect(Transform& t, Transform& levelRoot, std::set<GameObject*>& out, float& minX, float& maxX, size_t& count) {
    GameObject* o = t.gameObject();
    glm::vec3 p = t.position();
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    if (isEnemyOrCoin(*o)) {
        ++count;
        Transform* top = &t;
        while (top->parent() && top->parent() != &levelRoot && !top->parent()->gameObject()->name.starts_with("Section"))
            top = top->parent();
        out.insert(top->gameObject());
        return;
    }
    for (int i = 0; i < t.childCount(); ++i) collect(*t.getChild(i), levelRoot, out, minX, maxX, count);
}

struct Level {
    int index;
    std::string name;
};
const Level levels[] = {{2, "Level3"}, {6, "Level7"}};

// The game at level `index` (0-based) with the hero walking right; `scale` copies of its set of
// enemies and coins in all. Returns how many enemies and coins the level holds at scale 1.
size_t launch(Game& game, const Level& level, int scale) {
    std::ostringstream s;
    s << "store clear\nstore set Unlocked_Level 10\nload-scene " << gameScene << "\nadverts off\nframes 3\n"
      << "call /LevelMap:LevelScreen.launch " << level.index << "\nframes 2\nwait 1\nkey down right\nframes 30\n";
    game.play(s.str());
    GameObject* root = game.engine->find(level.name);
    if (!root) std::abort();
    std::set<GameObject*> set;
    float minX = 1e9f, maxX = -1e9f;
    size_t count = 0;
    collect(root->transform(), root->transform(), set, minX, maxX, count);
    float width = maxX - minX + 20;  // m
    for (int k = 1; k < scale; ++k)
        for (GameObject* o : set) {
            GameObject* copy = game.engine->instantiate(o, o->transform().parent());
            glm::vec3 p = o->transform().position();
            copy->transform().setPosition({p.x + width * static_cast<float>(k), p.y, p.z});
        }
    // The music that started renders on worker threads for a second or two; frames are timed
    // once it is done, so that they do not share the cores with it.
    for (AudioSource* source : game.engine->findObjectsOfType<AudioSource>())
        if (source->isPlaying() && source->clip.ptr) source->clip.ptr->samples();
    game.runFrame();
    return count;
}

void runLevel(benchmark::State& state, bool culling) {
    const Level& level = levels[state.range(0)];
    Game game;
    size_t set = launch(game, level, static_cast<int>(state.range(1)));
    auto* anim = game.engine->system<AnimationSystem>();
    if (!anim) std::abort();
    anim->culling = culling;
    GameObject* hero = game.engine->find("Player");
    float from = hero ? hero->transform().position().x : 0;
    for (auto _ : state) game.runFrame();
    state.SetLabel(level.name);
    state.counters["culled_animators"] = static_cast<double>(anim->culledCount());
    state.counters["enemies+coins"] = static_cast<double>(set * static_cast<size_t>(state.range(1)));
    state.counters["hero_walked_m"] = hero ? hero->transform().position().x - from : 0;
}

void LevelFrame(benchmark::State& state) { runLevel(state, true); }
BENCHMARK(LevelFrame)
    ->ArgsProduct({{0, 1}, {1, 10, 100}})
    ->Args({0, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same with every animator writing its whole pose every frame, to show what culling saves.
void LevelFrameUnculled(benchmark::State& state) { runLevel(state, false); }
BENCHMARK(LevelFrameUnculled)
    ->Args({0, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void RenderLevelFrame(benchmark::State& state) {
    const Level& level = levels[state.range(0)];
    Game game;
    launch(game, level, 1);
    RenderSystem* rs = game.engine->system<RenderSystem>();
    if (!rs) std::abort();
    BackendOptions o;
    o.kind = BackendOptions::Kind::Headless;
    o.wholePictures = state.range(1) != 0;
    std::string error;
    std::unique_ptr<RenderBackend> headless = makeBackend(o, error);
    if (!headless) {
        state.SkipWithError(error.c_str());
        return;
    }
    rs->setBackend(std::move(headless));
    for (int i = 0; i < 5; ++i) rs->drawNow();  // rasterise the level's art first
    for (auto _ : state) rs->drawNow();
    const RenderStats& s = rs->lastStats();
    const double screen = double(o.width) * double(o.height);
    state.SetLabel(level.name + (o.wholePictures ? " every draw whole" : ""));
    state.counters["copies"] = s.copies;
    state.counters["screens_drawn"] = s.pixelsDrawn / screen;
    state.counters["screens_blended"] = s.pixelsBlended / screen;
}
BENCHMARK(RenderLevelFrame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A level frame on SDL's software renderer, the path of a window without an accelerated renderer
// (and the worst case we measure): time, and what SDL is asked to draw. Budget: at most 1.5
// screens of pixels blended per frame. Argument 2 set: every picture drawn whole and blended,
// as before the pictures were cut, for comparison.
void DrawLevelFrame(benchmark::State& state) {
    const Level& level = levels[state.range(0)];
    Game game;
    launch(game, level, 1);
    RenderSystem* rs = game.engine->system<RenderSystem>();
    if (!rs) std::abort();
    BackendOptions o;
    o.kind = BackendOptions::Kind::Software;
    o.wholePictures = state.range(1) != 0;
    std::string error;
    std::unique_ptr<RenderBackend> software = makeBackend(o, error);
    if (!software) {
        state.SkipWithError(error.c_str());
        return;
    }
    rs->setBackend(std::move(software));
    for (int i = 0; i < 5; ++i) rs->drawNow();  // rasterise and cut the level's art first
    for (auto _ : state) rs->drawNow();
    const RenderStats& s = rs->lastStats();
    const double screen = double(o.width) * double(o.height);
    state.SetLabel(level.name + (o.wholePictures ? " whole pictures" : ""));
    state.counters["copies"] = s.copies;
    state.counters["screens_drawn"] = s.pixelsDrawn / screen;
    state.counters["screens_blended"] = s.pixelsBlended / screen;
}
BENCHMARK(DrawLevelFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Loading the game scene from a started engine, with its first frame (the level templates load
// after the first physics step).
void LoadGameScene(benchmark::State& state) {
    Game game;
    std::string error;
    game.startGame(0, error);
    for (auto _ : state) {
        if (!game.engine->scenes().loadSceneNow(gameScene)) std::abort();
        game.runFrame();
    }
}
BENCHMARK(LoadGameScene)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

// The ten level templates read and built from their files, nothing cached: maps with their
// tilesets and templates, tiles merged into colliders, prefabs copied.
void LoadTenLevels(benchmark::State& state) {
    Game game;
    std::string error;
    game.startGame(0, error);
    for (auto _ : state) {
        Resources::clearCache();
        for (int n = 1; n <= 10; ++n)
            if (!Resources::load(cat("Levels/Level", n))) std::abort();
    }
}
BENCHMARK(LoadTenLevels)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

// From nothing to the splash scene's first drawn frame: engine, modules, first scene, a frame, a draw.
void StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Game game;
        std::string error;
        if (!game.startGame(0, error)) std::abort();
        game.runFrame();
        game.engine->system<RenderSystem>()->drawNow();
    }
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
