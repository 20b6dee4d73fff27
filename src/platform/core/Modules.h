#pragma once
// Engine modules (physics, rendering, input, audio, animation) install their systems into a new
// engine through here, so the app and the tests need not know each module by name.
//
//   static const bool installed = registerModule("physics", 10, [](Engine& e, const AppConfig& c) { ... });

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

/// Registers an installer; lower `order` installs first (and its systems run first each frame).
bool registerModule(const char* name, int order, ModuleInstaller installer);
/// Runs every registered installer on `engine`, in order.
void installModules(Engine& engine, const AppConfig& config);
