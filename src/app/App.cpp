/*
 * Turns a command line into a running game: parseCommandLine fills and checks the options, and
 * App::run prepares the data folder, logging, crash reports, settings store and random seed, in an
 * order where each step relies on earlier ones. From there it serves the game services, hands the
 * App to a scenario runner, or starts the engine on a scene and loops over frames. The helpers
 * report failure by returning false with a message in error, which run prints or logs before
 * returning exit status 1. App owns the engine and the store, and shutDown releases them in a
 * fixed order.
 */
#include "App.h"
#include "level/LevelManeger.h"

#include "ScenarioParse.h"
#include "platform/core/AssetFile.h"
#include "platform/core/AssetRoot.h"
#include "platform/core/CrashReport.h"
#include "platform/core/Engine.h"
#include "platform/core/FramePacing.h"
#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/services/local/GameServicesSetup.h"
#include "platform/services/local/ParseGameCloud.h"
#include "platform/services/server/ServicesServer.h"
#include "platform/services/ServicesWire.h"

#include <SDL.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr float maxFrameSeconds = 0.1f; // a stall (debugger, window drag) counts as this much at most
constexpr double frameCap = 1.0 / 60.0; // s; the windowed frame when presenting does not wait for vsync
// s; with vsync, still no faster than this: some drivers say they wait for vsync and do not (the
// dummy driver, a minimised window), which would otherwise spin a core.
constexpr double vsyncBackstop = 1.0 / 240.0;
constexpr const char* dataMarker = ".canopy-data";

// Shared between the signal handler and App::loop. A volatile sig_atomic_t is a type that a
// handler may portably write.
volatile std::sig_atomic_t stopSignal = 0;
// Does nothing but set the flag, since logging or tearing the game down inside a handler could
// deadlock on a lock the interrupted code holds. The loop acts on it before its next frame.
extern "C" void onStopSignal(int) {
    stopSignal = 1;
}

// An unset variable and an empty one both give "", so callers test only for emptiness. The null
// check is needed because a std::string cannot be built from a null pointer.
std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The value of `--name VALUE` or `--name=VALUE`.
bool takeValue(const std::vector<std::string>& args, size_t& i, const std::string& flag,
               const std::string& inlineValue, bool hasInline, std::string& value, std::string& error) {
    // Only the separate form moves i: with "--seed" at 0 and "5" at 1, i becomes 1 and the
    // caller's ++i then continues behind the value. The inline form leaves i alone.
    if (hasInline)
        value = inlineValue;
    else if (i + 1 < args.size())
        value = args[++i];
    else {
        error = flag + " needs a value (see --help)";
        return false;
    }
    // Catches "--seed=" as well as an empty argument after the flag.
    if (value.empty()) {
        error = flag + " needs a value, found an empty one";
        return false;
    }
    return true;
}

// Keeps error messages to one short line: dump without an indent puts no line breaks in, and
// anything over 40 bytes becomes its first 37 plus three dots.
std::string describeJson(const nlohmann::json& v) {
    std::string text = v.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

} // namespace

// The signal a bad memory access raises, from a function of its own, so that the crash report
// shows what a player's would. Raised, not provoked: the sanitizer builds stop a real null write
// before it becomes a signal. Not in the anonymous namespace: exported, the report names it.
[[gnu::noinline]] void crashOnPurpose() {
    Log::error("canopy: crashing on purpose (--debug-crash)");
    std::raise(SIGSEGV);
    // Not reached (the handler dies of the signal); keeps the raise from becoming a jump that
    // would leave this function out of an optimised build's backtrace.
    std::abort();
}

namespace {
// Counts from 0, so it means the third entry of "scenes" in project.json; reordering that list
// changes what --level opens.
constexpr int gameSceneIndex = 2;  // scenes/Game.json in the project's build list
}

std::string usageText() {
    return "usage: canopy [options]\n"
           "  --version           print the game's version, then quit\n"
           "  --headless          no window and no audio device; fixed-length frames as fast as possible\n"
           "  --data-dir DIR      settings, local services, canopy.log and crash reports (default: the\n"
           "                      system's folder for the app's data, ~/.local/share/canopy-quest on Linux)\n"
           "  --fresh-data        empty the data folder first (only one the game made)\n"
           "  --seed N            seed the game's random numbers, so that a run replays exactly\n"
           "  --frames N          run N frames, then quit\n"
           "  --dt S              length of a headless or scenario frame in seconds (default 1/60)\n"
           "  --scenario FILE     play a scenario file: commands and checks, exit 1 on the first failed "
           "check\n"
           "  --screenshot FILE   write the last frame as PNG (with --frames)\n"
           "  --level FILE        play a level file (LevelN.tmj from the map editor) at once, as level N\n"
           "                      (level 1 when its name has no number); with --scenario from its load-scene\n"
           "  --physics-debug     draw collider outlines (F3 toggles them in a window)\n"
           "  --services-server   serve the game services (players, scores, saved games) on 127.0.0.1\n"
           "                      from the data folder, for other instances; --port N (0: any free)\n"
           "  --services-url URL  use the services server at http://127.0.0.1:PORT, not the data folder\n"
           "  --cloud URL         use the hosted game services at URL (tools/cloud-server.sh start prints\n"
           "                      it: http://127.0.0.1:PORT/parse), not the data folder\n"
           "  --assets DIR        the asset folder (default: found beside the program)\n"
           "  --log-level LEVEL   the lowest level shown on the console: trace, debug, info, warn (default),\n"
           "                      error; the log file takes every level\n"
           "  --render-audio NAME FILE  write a sound or music of assets/audio as WAV, then quit\n"
           "  --help              show this\n";
}

// Tries SDL's folder, then HOME, then the home directory in the account database, and returns ""
// if none gives a usable path. parseCommandLine turns that into an error asking for --data-dir.
std::string defaultDataDir() {
    // The app's private folder on Android, $XDG_DATA_HOME/canopy-quest or ~/.local/share/canopy-quest
    // on Linux: where earlier versions kept it too.
    // A relative XDG_DATA_HOME is to be ignored, as the XDG base directory rules say.
    std::string xdg = envOrEmpty("XDG_DATA_HOME");
    std::string home = envOrEmpty("HOME");
    // SDL would use a relative XDG_DATA_HOME as it stands, so it is asked only when that variable
    // is empty or absolute and at least one of the two is set. With XDG_DATA_HOME=data the HOME
    // branch below decides instead.
    if ((xdg.empty() || xdg[0] == '/') && (!xdg.empty() || !home.empty())) {
        if (char* pref = SDL_GetPrefPath(nullptr, "canopy-quest")) {
            // SDL allocates the path, so it is copied and then released with SDL_free. It ends in
            // a separator, which the loop strips while leaving a bare "/" intact.
            std::string dir = pref;
            SDL_free(pref);
            while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            return dir;
        }
    }
#ifndef __ANDROID__
    // Reached when XDG_DATA_HOME is relative or when SDL returned null.
    if (!home.empty() && home[0] == '/') return (fs::path(home) / ".local" / "share" / "canopy-quest").string();
    // Neither XDG_DATA_HOME nor HOME is set (a service, a bare container): the account's home.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, in which case 16384 bytes are used.
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 even when the account has no entry and then leaves found null, hence
    // both tests. pw_dir points into buffer, so the path is built while buffer is alive.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return (fs::path(found->pw_dir) / ".local" / "share" / "canopy-quest").string();
#endif
    return "";
}

bool displayAvailable() {
#ifdef __ANDROID__
    return true;
#else
    // SDL_VIDEODRIVER counts too, because it can select a driver that needs no display, such as
    // the dummy one.
    return !envOrEmpty("DISPLAY").empty() || !envOrEmpty("WAYLAND_DISPLAY").empty() ||
           !envOrEmpty("SDL_VIDEODRIVER").empty();
#endif
}

// Starts from default options, reads the arguments from left to right so that a repeated option
// overrides the earlier one, then checks combinations and fills in missing folders. After a false
// return, out may be half filled and only error is meaningful.
bool parseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
    out = AppOptions{};
    // Remembered for the clash with --scenario, which can be checked only after the loop because
    // the two may come in either order.
    bool framesGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string inlineValue;
        bool hasInline = false;
        if (size_t eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            hasInline = true;
        }
        // Refuses forms such as "--headless=1" instead of silently dropping the value.
        auto noValue = [&]() {
            if (hasInline) error = flag + " takes no value";
            return !hasInline;
        };
        std::string value;
        // Captures by reference, so a value taken from the next argument also advances the loop's
        // i.
        auto value_ = [&]() { return takeValue(args, i, flag, inlineValue, hasInline, value, error); };

        if (flag == "--help" || flag == "-h") {
            if (!noValue()) return false;
            out.help = true;
        } else if (flag == "--version") {
            if (!noValue()) return false;
            out.version = true;
        } else if (flag == "--debug-crash") { // hidden: proves crash reports work
            if (!noValue()) return false;
            out.debugCrash = true;
        } else if (flag == "--log-level") {
            if (!value_()) return false;
            std::optional<LogLevel> level = Log::parseLevel(value);
            if (!level) {
                error = "--log-level expects trace, debug, info, warn or error, found \"" + value + "\"";
                return false;
            }
            out.consoleLevel = *level;
        } else if (flag == "--headless") {
            if (!noValue()) return false;
            out.config.headless = true;
        } else if (flag == "--fresh-data") {
            if (!noValue()) return false;
            out.freshData = true;
        } else if (flag == "--physics-debug") {
            if (!noValue()) return false;
            out.config.physicsDebug = true;
        } else if (flag == "--data-dir") {
            if (!value_()) return false;
            out.config.dataDir = value;
        } else if (flag == "--assets") {
            if (!value_()) return false;
            out.config.assetDir = value;
        } else if (flag == "--scenario") {
            if (!value_()) return false;
            out.scenarioPath = value;
        } else if (flag == "--level") {
            if (!value_()) return false;
            out.levelFile = value;
        } else if (flag == "--screenshot") {
            if (!value_()) return false;
            out.config.screenshotPath = value;
        } else if (flag == "--seed") {
            if (!value_()) return false;
            long long n;
            // The parse is tested first because n has no value until it succeeds. The upper limit
            // is the largest uint32_t, so the cast below loses nothing.
            if (!scenario::parseInt(value, n) || n < 0 || n > 0xffffffffLL) {
                error = "--seed expects a whole number from 0 to 4294967295, found \"" + value + "\"";
                return false;
            }
            out.config.seed = static_cast<uint32_t>(n);
            // Every number in the range, 0 included, is a valid seed, so a separate flag tells run
            // whether to draw one itself.
            out.seedGiven = true;
        } else if (flag == "--frames") {
            if (!value_()) return false;
            long long n;
            // Limited to what an int holds. With 0 the loop runs no frame at all.
            if (!scenario::parseInt(value, n) || n < 0 || n > 0x7fffffffLL) {
                error = "--frames expects a count of frames (0 or more), found \"" + value + "\"";
                return false;
            }
            out.frames = static_cast<int>(n);
            framesGiven = true;
        } else if (flag == "--dt") {
            if (!value_()) return false;
            double s;
            // Written as !(s > 0) so that NaN is refused too; a test for s <= 0 would let it
            // through.
            if (!scenario::parseNumber(value, s) || !(s > 0) || s > 1) {
                error =
                    "--dt expects a frame length in seconds, above 0 and at most 1, found \"" + value + "\"";
                return false;
            }
            out.config.frameSeconds = static_cast<float>(s);
        } else if (flag == "--services-server") {
            if (!noValue()) return false;
            out.servicesServer = true;
        } else if (flag == "--port") {
            if (!value_()) return false;
            long long n;
            if (!scenario::parseInt(value, n) || n < 0 || n > 65535) {
                error = "--port expects a port from 0 (any free one) to 65535, found \"" + value + "\"";
                return false;
            }
            out.servicesPort = static_cast<int>(n);
        } else if (flag == "--services-url") {
            if (!value_()) return false;
            std::string host;
            int port = 0;
            // host and port serve only to check the address; the text itself is kept and passed on
            // by run.
            if (!ServicesWire::parseServerUrl(value, host, port, error)) {
                error = "--services-url: " + error;
                return false;
            }
            out.servicesUrl = value;
        } else if (flag == "--cloud") {
            if (!value_()) return false;
            // checkUrl answers with the reason for a refusal, and an empty string means the
            // address is accepted.
            if (std::string why = ParseGameCloud::checkUrl(value); !why.empty()) {
                error = "--cloud: " + why;
                return false;
            }
            out.cloudUrl = value;
        } else if (flag.rfind("-", 0) == 0) {
            error = "unknown option " + flag + " (see --help)";
            return false;
        } else {
            error = "unexpected argument \"" + flag + "\" (see --help)";
            return false;
        }
    }
    // A negative port means that --port was not given. This and the next checks wait until all
    // arguments are read, so the order of the options does not matter.
    if (out.servicesPort >= 0 && !out.servicesServer) {
        error = "--port goes with --services-server";
        return false;
    }
    if (!out.cloudUrl.empty() && !out.servicesUrl.empty()) {
        error = "--cloud and --services-url each choose where the game services live: give one";
        return false;
    }
    if (out.servicesServer && (!out.scenarioPath.empty() || !out.servicesUrl.empty() || !out.cloudUrl.empty())) {
        error = "--services-server serves the game services and plays nothing: it takes only --port and "
                "--data-dir";
        return false;
    }
    if (framesGiven && !out.scenarioPath.empty()) {
        error = "--frames and --scenario do not go together: the scenario says how many frames run";
        return false;
    }
    // Returns before any folder is looked up, so --help and --version work where no assets or data
    // folder can be found.
    if (out.help || out.version) return true;
    // An explicit --assets skips the search, and with it the error for finding nothing.
    if (out.config.assetDir.empty()) {
        out.config.assetDir = AssetRoot::get();
        if (out.config.assetDir.empty()) {
            error = "no asset folder found beside the program (" + AssetRoot::programFolder() +
                    "); pass --assets DIR";
            return false;
        }
    }
    if (out.config.dataDir.empty()) {
        out.config.dataDir = defaultDataDir();
        if (out.config.dataDir.empty()) {
            error = "no data folder: the system names none for this account; pass --data-dir DIR";
            return false;
        }
    }
    return true;
}

// Trouble with the file or its scene list fails the load, while a bad gravity or an unknown field
// is only logged. Scenes are appended as they pass, so after a failure out may hold part of the
// list.
bool loadProjectSettings(const std::string& file, ProjectSettings& out, std::string& error) {
    out = ProjectSettings{};
    std::string text, why;
    if (!AssetFile::read(file, text, why)) {
        error = file + ": cannot read the project file";
        return false;
    }
    // Runs on the raw text, before the parser builds anything from it.
    if (std::string deep = jsonDepthError(text); !deep.empty()) {
        error = file + ": " + deep;
        return false;
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's messages start with a tag such as "[json.exception.parse_error.101] ".
        // Cutting two characters past the "]" leaves just the readable part, and text without such
        // a tag is kept whole.
        std::string what = e.what();
        if (size_t close = what.find("] ");
            what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        error = file + ": " + what;
        return false;
    }
    if (!root.is_object()) {
        error = file + ": expected an object with \"scenes\", found " + describeJson(root);
        return false;
    }
    auto scenes = root.find("scenes");
    // The test for a missing field comes first because the iterator may not be dereferenced at
    // end(). An empty list is refused as well: there would be no scene to start.
    if (scenes == root.end() || !scenes->is_array() || scenes->empty()) {
        error = file + ": \"scenes\": expected a list of scene files, found " +
                (scenes == root.end() ? std::string("nothing") : describeJson(*scenes));
        return false;
    }
    // Scene names are relative to the folder that holds the project file.
    fs::path assetDir = fs::path(file).parent_path();
    for (size_t i = 0; i < scenes->size(); ++i) {
        const nlohmann::json& entry = (*scenes)[i];
        std::string where = file + ": \"scenes\"[" + std::to_string(i) + "]";
        if (!entry.is_string()) {
            error = where + ": expected a scene file name, found " + describeJson(entry);
            return false;
        }
        std::string name = entry.get<std::string>();
        fs::path p(name);
        // Each path component is compared with "..", not the text as a whole:
        // "scenes/../../x.json" is refused, while "a..b.json" is an ordinary name.
        if (name.empty() || p.is_absolute() ||
            std::any_of(p.begin(), p.end(), [](const fs::path& s) { return s == ".."; })) {
            error = where + ": \"" + name + "\" is not a path inside the asset folder";
            return false;
        }
        // Checking every file here reports a missing scene at start-up, not in the middle of a
        // game when it is first loaded.
        if (!fs::is_regular_file(assetDir / p)) {
            error = where + ": no file " + (assetDir / p).string();
            return false;
        }
        // Order is kept, since the position in this list is the scene index that startGame takes.
        out.scenes.push_back(name);
    }
    if (auto g = root.find("gravity"); g != root.end()) {
        // The size is tested before the elements are read. If the value is unusable, out keeps the
        // gravity it got from the reset at the top.
        if (g->is_array() && g->size() == 2 && (*g)[0].is_number() && (*g)[1].is_number())
            out.gravity = {(*g)[0].get<float>(), (*g)[1].get<float>()};
        else
            Log::error(file + ": \"gravity\": expected [x, y] in m/s², found " + describeJson(*g) +
                       "; using [0, -30]");
    }
    for (auto& [key, value] : root.items())
        if (key != "scenes" && key != "gravity")
            Log::error(file + ": unknown field \"" + key + "\"; ignored");
    return true;
}

// Creates the folder if needed, empties it on request and marks it as the game's. The marker is
// written only into a folder found empty, so one that already holds other files does not become
// eligible for --fresh-data.
bool prepareDataDir(const std::string& dir, bool fresh, std::string& error) {
    std::error_code ec;
    fs::path path(dir);
    // The calls here that take ec report failure through it and do not throw.
    bool existed = fs::exists(path, ec);
    if (existed && !fs::is_directory(path, ec)) {
        error = "the data folder " + dir + " is not a folder";
        return false;
    }
    // create_directories returns false both on failure and when it had nothing to create, so ec
    // has to confirm a real error.
    if (!existed && !fs::create_directories(path, ec) && ec) {
        error = "cannot create the data folder " + dir + ": " + ec.message();
        return false;
    }
    // Both facts are taken before anything is removed. After a --fresh-data clearing, empty is
    // still false, which is right: the marker survived and need not be written again.
    bool empty = fs::is_empty(path, ec);
    bool ours = fs::exists(path / dataMarker, ec);
    if (fresh && !empty) {
        // Refusing protects a folder given by mistake (--data-dir ~) from being wiped.
        if (!ours) {
            error = "--fresh-data: " + dir + " holds files and was not made by the game (no " + dataMarker +
                    " in it); it is left alone";
            return false;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
            // Keeping the marker means that a clearing that fails half way leaves a folder still
            // recognised as the game's, so --fresh-data can be tried again.
            if (entry.path().filename() == dataMarker) continue;
            fs::remove_all(entry.path(), ec);
            if (ec) {
                error = "--fresh-data: cannot remove " + entry.path().string() + ": " + ec.message();
                return false;
            }
        }
    }
    if (empty && !ours) {
        std::ofstream marker(path / dataMarker);
        marker << "Canopy Quest keeps its settings, local services and log here.\n";
    }
    return true;
}

// ---- App ---------------------------------------------------------------------------------

App::App(AppOptions options) : options_(std::move(options)) {}

// Covers every way out of run, including the early returns. shutDown may run more than once:
// resetting a null engine does nothing and the store is closed only while open.
App::~App() {
    shutDown();
}

// Returns the process's exit status: 0 for success, 1 for a failed start or a failed scenario, or
// whatever the services server returns.
int App::run() {
    AppConfig& config = options_.config;
    std::string error;
    // Comes first because the log, the crash reports and the store all live in this folder. The
    // log file is not set yet, so a failure goes to stderr.
    if (!prepareDataDir(config.dataDir, options_.freshData, error)) {
        std::cerr << "canopy: " << error << std::endl;
        return 1;
    }
    Log::setFile((fs::path(config.dataDir) / "canopy.log").string());
    Log::setConsoleLevel(options_.consoleLevel);
    // Installed before the deliberate crash below, which would otherwise leave no report.
    CrashReport::install(config.dataDir, Device::appVersion());
    CrashReport::takeNewReports(config.dataDir);
    AssetRoot::set(config.assetDir);
    if (options_.debugCrash) crashOnPurpose();
    // Serves without opening the settings store or creating an engine. A negative port stands for
    // "not given" and selects the default, while 0 is passed on as it is.
    if (options_.servicesServer)
        return runServicesServer(
            config.dataDir, options_.servicesPort < 0 ? ServicesWire::defaultPort : options_.servicesPort,
            std::cout, std::cerr);
    // Both addresses are set before startGame installs the modules.
    GameServicesSetup::setServerUrl(options_.servicesUrl);
    GameServicesSetup::setCloudUrl(options_.cloudUrl);
    store_.open(config.dataDir);
    // Prefs gets a pointer to a member of this App, which shutDown takes back before closing the
    // store.
    Prefs::use(&store_);

    // A drawn seed is stored in config and logged below, so passing that number to --seed repeats
    // the run's random numbers.
    if (!options_.seedGiven) config.seed = std::random_device{}();
    Random::seed(config.seed);
    Log::info(cat("canopy: version ", Device::appVersion(), " on ", Device::platformName()));
    Log::info(cat("canopy: starting", config.headless ? " headless" : "", ", seed ", config.seed, ", data ",
                  config.dataDir));

    if (!loadProjectSettings((fs::path(config.assetDir) / "project.json").string(), project_, error)) {
        Log::error(error);
        return 1;
    }
    // Copied before startGame, which hands config to installModules.
    config.gravity = project_.gravity;

    if (!options_.scenarioPath.empty()) {
        // The runner receives the App itself; this branch calls neither startGame nor loop.
        ScenarioRunner runner(*this, std::cout);
        ScenarioResult result = runner.runFile(options_.scenarioPath);
        if (result.passed)
            std::cout << result.message << std::endl;
        else
            std::cerr << result.message << std::endl;
        return result.passed ? 0 : 1;
    }

    // A level to try goes straight into play: the game scene, not the menus before it.
    if (!startGame(options_.levelFile.empty() ? 0 : gameSceneIndex, error)) {
        std::cerr << "canopy: " << error << std::endl;
        return 1;
    }
    loop();
    return 0;
}

// The file takes the place of the shipped level of its number, and the game starts it as soon
// as the level controller has its levels.
bool App::playLevelFile(const std::string& file, std::string& error) {
    std::string name = fs::path(file).stem().string();
    int number = 1;
    // Accepts "Level" followed by one to three digits, few enough for stoi never to overflow:
    // "Level12" gives 12, "Level0" is raised to 1, and "Level1000", with nine characters, stays at
    // 1 like any other name.
    if (name.rfind("Level", 0) == 0 && name.size() > 5 &&
        std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }) && name.size() < 9)
        number = std::max(1, std::stoi(name.substr(5)));
    // Registers the file under the resource name of the level it replaces, for example
    // "Levels/Level12".
    if (!Resources::preload(cat("Levels/Level", number), fs::absolute(file).string(), error)) {
        error = "--level: " + error;
        return false;
    }
    // Counts from 0, so level 12 is stored as 11.
    LevelManeger::launchOnStart = number - 1;
    Log::info(cat("canopy: playing ", file, " as level ", number));
    return true;
}

// Order matters: the scene list is needed for the index check, and the modules and the level file
// have to be in place before the scene loads. On failure the engine stays allocated until
// shutDown.
bool App::startGame(int sceneIndex, std::string& error) {
    engine_ = std::make_unique<Engine>(options_.config.assetDir);
    engine_->scenes().setBuildList(project_.scenes);
    installModules(*engine_, options_.config);
    if (!options_.levelFile.empty() && !playLevelFile(options_.levelFile, error)) return false;
    // Also keeps the lookup in project_.scenes at the end of this function within range.
    if (sceneIndex >= engine_->scenes().sceneCount()) {
        error = cat("no scene ", sceneIndex, ": the project has ", engine_->scenes().sceneCount());
        return false;
    }
    if (engine_->scenes().loadSceneNow(sceneIndex)) return true;
    // The scene manager has just logged why; no mark is set, so that expect-log sees start-up.
    std::string why;
    // Later matches overwrite earlier ones, so the last error line wins; 7 is the length of
    // "error: ".
    for (const std::string& line : Log::linesSinceMark())
        if (line.rfind("error: ", 0) == 0) why = line.substr(7);
    error = cat("scene ", sceneIndex, " (", project_.scenes[size_t(sceneIndex)], ") did not load: ", why);
    return false;
}

// Advances by the configured frame length whatever the real time, so headless runs do not depend
// on the machine's speed.
void App::runFrame() {
    engine_->runFrame(options_.config.frameSeconds);
}

// Runs until the frame count is reached, the engine asks to quit or a signal arrives; a negative
// count means no limit. Headless frames follow each other without waiting, windowed ones are paced
// and get the measured time.
void App::loop() {
    // Cleared before the handlers are installed, so a signal left over from an earlier loop cannot
    // end this one at once.
    stopSignal = 0;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    const bool headless = options_.config.headless;
    const double ticks = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    // The first windowed frame has no measured predecessor, so it uses the configured length.
    float dt = options_.config.frameSeconds;
    for (int64_t frame = 0; options_.frames < 0 || frame < options_.frames; ++frame) {
        // Tested between frames, so a frame already under way is completed before the loop ends.
        if (engine_->quitRequested() || stopSignal) break;
        if (headless) {
            runFrame();
            continue;
        }
        Uint64 frameStart = SDL_GetPerformanceCounter();
        engine_->runFrame(dt);
        double shortest = FramePacing::vsync() ? vsyncBackstop : frameCap;
        double spent = double(SDL_GetPerformanceCounter() - frameStart) / ticks;
        // Waits for the rest of the shortest frame, cut to whole milliseconds: without vsync, 5 ms
        // of work leaves 11.67 ms, so the delay is 11. The test also prevents a negative rest from
        // being cast to an unsigned number.
        if (spent < shortest) SDL_Delay(static_cast<Uint32>((shortest - spent) * 1000.0));
        Uint64 now = SDL_GetPerformanceCounter();
        // Spans from the previous reading to this one, delay included, so no time is lost between
        // frames. A stall of 250 ms is passed on as 0.1 s.
        dt = std::clamp(static_cast<float>(double(now - last) / ticks), 0.0f, maxFrameSeconds);
        last = now;
    }
    // With the default actions back, a second Ctrl+C during the teardown ends the process at once.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Logged here because the handler itself must not do it.
    if (stopSignal) Log::info("canopy: stopped by a signal");
}

// Releases things in reverse order of use. The log file is let go last, so the steps before it can
// still write to it.
void App::shutDown() {
    // The game may write the store while it is torn down (onDestroy), so the store closes last.
    engine_.reset();
    // Comes after the engine, whose teardown may still write, and before the close, so that Prefs
    // is not left pointing at a closed store.
    Prefs::use(nullptr);
    // The store may never have been opened, as when run returned early for the services server or
    // an unusable data folder.
    if (store_.isOpen()) store_.close();
    Log::setFile("");
}
