#pragma once
// The canopy program: command line, data folder, settings store, project settings, the engine
// with its modules, and the frame loop (or a scenario driving it).

#include "ScenarioRunner.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/store/SettingsStore.h"

#include <memory>
#include <string>
#include <vector>

class Engine;

/// Everything the command line says.
struct AppOptions {
    AppConfig config;
    int frames = -1;          // --frames N; -1 runs until the game quits
    std::string scenarioPath; // --scenario FILE
    std::string levelFile;    // --level FILE: play this level file (a map or a scene-format level) at once
    bool seedGiven = false;
    bool freshData = false;      // --fresh-data: empty the data folder first
    bool servicesServer = false; // --services-server: serve the game services instead of playing
    int servicesPort = -1;       // --port N for the services server; -1: its default port
    std::string cloudUrl;        // --cloud URL: play against that hosted game-services server
    std::string servicesUrl;     // --services-url URL: play against that services server
    bool help = false;
    bool version = false;                      // --version
    bool debugCrash = false;                   // --debug-crash: dies of a bad memory access
    LogLevel consoleLevel = LogLevel::warn;    // --log-level
};

/// Parses the arguments after the program name; false with a one-line `error` on a bad one.
bool parseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error);
std::string usageText();
/// The system's folder for the app's data (SDL_GetPrefPath): $XDG_DATA_HOME/canopy-quest, else
/// ~/.local/share/canopy-quest, with HOME unset the account's home; "" when none can be known.
std::string defaultDataDir();
/// True when a window can be opened: a display is named, or SDL is told which video driver to use.
bool displayAvailable();
/// Dies of the signal of a bad memory access (--debug-crash), to prove crash reports.
void crashOnPurpose();

/// assets/project.json: the scene files by build index and the world's gravity.
struct ProjectSettings {
    std::vector<std::string> scenes;
    glm::vec2 gravity{0.0f, -30.0f}; // m/s²
};

/// Reads the project file. A missing or broken scene list fails with `error` naming the file and
/// field; a broken gravity is logged and left at its default.
bool loadProjectSettings(const std::string& file, ProjectSettings& out, std::string& error);

/// Empties (or creates) a data folder. Only a folder the game made is emptied: one holding a
/// marker file the game writes when it creates the folder, or an empty one.
bool prepareDataDir(const std::string& dir, bool fresh, std::string& error);

class App : public ScenarioHost {
public:
    explicit App(AppOptions options);
    ~App() override;

    /// Runs the game, or the scenario; returns the exit status (0 fine, 1 failed).
    int run();

    bool startGame(int sceneIndex, std::string& error) override;
    /// --level: the file stands in for the shipped level of its number and is started at once.
    bool playLevelFile(const std::string& file, std::string& error);
    void runFrame() override;
    float frameSeconds() const override { return options_.config.frameSeconds; }

private:
    void loop();
    void shutDown();

    AppOptions options_;
    ProjectSettings project_;
    SettingsStore store_;
    std::unique_ptr<Engine> engine_;
};
