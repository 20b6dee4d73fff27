// A bot plays random input through every level of the real game scene and checks after every
// frame what must always hold: the hero's health and energy within their totals, the coin
// balance never negative, time running at scale 0 or 1, and never more than one level copy in
// the scene (a left level leaves nothing of itself behind).
//
// CANOPY_SOAK_FRAMES sets the frames in all (default 6,000; the long soak runs 200,000, best
// in the sanitizer build).

#include "App.h"
#include "ScenarioRunner.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int gameScene = 2, levelCount = 10;

// The engine is rebuilt by each startGame, while the settings store stays open for the whole life
// of the object, so what a script stores in one run is there for the next. The frame counts and
// the first fault also carry over between runs.
class SoakGame : public ScenarioHost {
public:
    SoakGame() {
        // The process id keeps two soaks on one machine apart. The directory is wiped before use
        // because an earlier process with the same id may have died without running its
        // destructor.
        dir_ = fs::temp_directory_path() / ("canopy-soak-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        config_.headless = true;
        config_.dataDir = dir_.string();
        config_.assetDir = CANOPY_ASSET_DIR;
        config_.seed = 11;
        std::string error;
        EXPECT_TRUE(loadProjectSettings(config_.assetDir + "/project.json", project_, error)) << error;
        config_.gravity = project_.gravity;
        store_.open(config_.dataDir);
        Prefs::use(&store_);
        Random::seed(config_.seed);
    }
    ~SoakGame() override {
        // The engine goes first, while Prefs still has a store for anything its objects do on the
        // way out. Prefs is then detached before the store closes, and the files go last.
        engine_.reset();
        Prefs::use(nullptr);
        store_.close();
        fs::remove_all(dir_);
    }
    bool startGame(int sceneIndex, std::string& error) override {
        // Without this reset, make_unique would build the new engine before the old one was
        // destroyed, and two would be alive at once.
        engine_.reset();
        engine_ = std::make_unique<Engine>(config_.assetDir);
        engine_->scenes().setBuildList(project_.scenes);
        installModules(*engine_, config_);
        if (engine_->scenes().loadSceneNow(sceneIndex)) return true;
        error = "scene did not load";
        return false;
    }
    void runFrame() override {
        engine_->runFrame(config_.frameSeconds);
        ++frames;
        check();
    }
    float frameSeconds() const override { return config_.frameSeconds; }

    int64_t frames = 0;
    int64_t inLevel = 0;     // frames with a level copy in the scene
    std::string firstFault;  // what broke first, and at which frame
    std::string level;       // what the bot is playing, for the message

private:
    void fault(const std::string& what) {
        if (firstFault.empty()) firstFault = "frame " + std::to_string(frames) + " of " + level + ": " + what;
    }
    void check() {
        float scale = Time::timeScale();
        // The comparison is exact, so 0.999 is a fault, and so is NaN, which is unequal to both.
        if (scale != 0.0f && scale != 1.0f) fault("time scale " + std::to_string(scale));
        if (PlayerManeger::TotalCoins < 0) fault("coin balance " + std::to_string(PlayerManeger::TotalCoins));
        int copies = 0;
        for (GameObject* root : engine_->activeScene().roots()) {
            const std::string& n = root->name;
            // Counts roots named "Level" plus digits alone: "Level7" counts, "LevelMap" fails the
            // digit test and a bare "Level" fails the length test.
            if (n.rfind("Level", 0) == 0 && n.size() > 5 && n.find_first_not_of("0123456789", 5) == std::string::npos) ++copies;
        }
        if (copies == 1) ++inLevel;
        if (copies > 1) fault(std::to_string(copies) + " level copies in the scene");
        if (GameObject* hero = engine_->find("Player"))
            if (auto* m = hero->getComponent<MovementPlayer>()) {
                if (m->HealthCount < 0 || m->HealthCount > PlayerManeger::TotalHealth)
                    fault("health " + std::to_string(m->HealthCount) + " of " + std::to_string(PlayerManeger::TotalHealth));
                if (m->EnergyCount < 0 || m->EnergyCount > PlayerManeger::TotalEnergy)
                    fault("energy " + std::to_string(m->EnergyCount) + " of " + std::to_string(PlayerManeger::TotalEnergy));
            }
    }

    fs::path dir_;
    AppConfig config_;
    ProjectSettings project_;
    SettingsStore store_;
    std::unique_ptr<Engine> engine_;
};

// Random keys, held for random stretches, for about `frames` frames of level `index`.
std::string randomPlay(std::mt19937& rng, int index, int frames) {
    std::ostringstream s;
    s << "load-scene " << gameScene << "\nadverts off\nframes 3\ncall /LevelMap:LevelScreen.launch " << index << "\nframes 2\n";
    const char* keys[] = {"left", "right", "up", "down", "space"};
    bool down[5] = {};
    std::uniform_int_distribution<int> key(0, 4), hold(1, 40), kind(0, 9);
    for (int spent = 0; spent < frames;) {
        // Three steps in ten press a key; the other seven flip it between held and released, so
        // several keys can be down together.
        int k = key(rng);
        if (kind(rng) < 3) s << "key press " << keys[k] << "\n";
        else {
            s << "key " << (down[k] ? "up " : "down ") << keys[k] << "\n";
            down[k] = !down[k];
        }
        int n = hold(rng);
        s << "frames " << n << "\n";
        // Each step spends 2 to 41, so the loop ends, at most 40 past the requested count. The 5
        // lead-in frames above are not counted.
        spent += n + 1;
    }
    // Each script starts with its down flags all false, so keys still held here would put the next
    // round's flags at odds with the game.
    for (int k = 0; k < 5; ++k)
        if (down[k]) s << "key up " << keys[k] << "\n";
    return s.str();
}

TEST(Soak, RandomPlayThroughEveryLevelKeepsTheGameWhole) {
    Log::setEcho(false);
    const char* env = std::getenv("CANOPY_SOAK_FRAMES");
    // Text that atoi cannot read gives 0, which is raised to 10 like any smaller number.
    int total = env ? std::max(levelCount, std::atoi(env)) : 6000;
    SoakGame game;
    // The fixed seed gives the same input on every run. One generator serves all rounds, so a
    // level met again in a later round gets different keys.
    std::mt19937 rng(2024);
    std::ostringstream script;
    script << "store clear\nstore set Unlocked_Level " << levelCount << "\nstore set FireBtn 1\n";
    ScenarioRunner runner(game, std::cout);
    ScenarioResult setUp = runner.runText(script.str(), "soak set-up");
    ASSERT_TRUE(setUp.passed) << setUp.message;
    for (int round = 0; game.frames < total; ++round) {
        int index = round % levelCount;
        game.level = "level " + std::to_string(index + 1) + " (round " + std::to_string(round) + ")";
        // With 6,000 frames a level gets 600, with 200,000 it gets 20,000. A total of 1,000 gives
        // the first level 600 and the next at most what is left, so short runs do not reach all
        // ten.
        int frames = std::min<int64_t>(total - game.frames, std::max(total / levelCount, 600));
        ScenarioRunner play(game, std::cout);
        ScenarioResult r = play.runText(randomPlay(rng, index, frames), "soak " + game.level);
        ASSERT_TRUE(r.passed) << r.message;
        ASSERT_EQ(game.firstFault, "");
    }
    EXPECT_GE(game.frames, total);
    EXPECT_GT(game.inLevel, game.frames * 3 / 4) << "the bot was mostly outside the levels";
}

}  // namespace
