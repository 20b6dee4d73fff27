// The level map reader: any text is read or refused with a message, and what is read builds into
// a scene (broken parts skipped) that wakes, runs a frame and is destroyed. The map stands where
// the levels do, so that its tilesets and templates resolve.
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/tiled/TiledMap.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine* engine = [] {
        Log::setEcho(false);
        return new Engine(CANOPY_ASSET_DIR);  // kept for the run: one engine at a time
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto parsed = TiledMap::parseText(text, std::string(CANOPY_ASSET_DIR) + "/Resources/Levels/Fuzz.tmj", error);
    if (!parsed) {
        if (error.empty()) std::abort();
        return 0;
    }
    Scene& scene = engine->activeScene();
    std::vector<GameObject*> roots = TiledMap::build(*parsed, scene);
    for (GameObject* root : roots) engine->awakeAndEnable(root);
    engine->runFrame(1.0f / 60);
    for (GameObject* root : roots) engine->destroyImmediate(root);
    Log::linesSinceMark();
    return 0;
}
