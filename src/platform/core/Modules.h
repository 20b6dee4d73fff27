#pragma once
// Engine modules (physics, rendering, input, audio, animation) install their systems into a new
// engine through here, so the app and the tests need not know each module by name.
//
//   static const bool installed = registerModule("physics", Phase::Physics, [](Engine& e, const AppConfig& c) { ... });

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>

class Engine;

/// How the app was started; what the modules need to know to set themselves up.
struct AppConfig {
    bool headless = false;         // no window, no audio device, fixed-length frames
    std::string dataDir;           // settings store, local services, canopy.log
    std::string assetDir;          // assets/ (scenes, sprites, sounds)
    uint32_t seed = 0;
    int windowWidth = 1280, windowHeight = 720;
    float frameSeconds = 1.0f / 60.0f;  // the fixed frame length when headless
    std::string screenshotPath;    // --screenshot FILE: written after --frames N
    glm::vec2 gravity{0.0f, -30.0f};  // m/s², from assets/project.json
    bool physicsDebug = false;         // --physics-debug: draw collider outlines (F3 toggles)
};

using ModuleInstaller = void (*)(Engine&, const AppConfig&);

/// Where a module stands in the start-up and in the frame: an earlier phase installs first, and
/// its systems run first each frame. Modules of one phase keep the order they registered in.
enum class Phase : int {
    Config = 0,     // settings read by the modules that install later (the services back ends)
    Tables = 1,     // the game's fixed tables, loaded before anything asks for them
    Services = 2,   // store, remote configuration, game services, adverts
    Input = 5,      // this frame's touches and keys, before anything acts on them
    Physics = 10,
    Render = 20,
    Ui = 21,        // after the world is drawn, so panels lie over it
    Animation = 30,
    Audio = 40,
};

/// Registers an installer for its phase.
bool registerModule(const char* name, Phase phase, ModuleInstaller installer);
/// Runs every registered installer on `engine`, in order.
void installModules(Engine& engine, const AppConfig& config);
