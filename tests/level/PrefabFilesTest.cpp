// Every prefab the game ships loads without a data error: a renamed field, component or path in
// one of them would otherwise show only when a level that places it is played.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/core/Scene.h"
#include "platform/store/SettingsStore.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

TEST(PrefabFiles, EveryShippedPrefabLoadsWithoutAnError) {
    Log::setEcho(false);
    Prefs::use(nullptr);
    Engine engine(CANOPY_ASSET_DIR);
    AppConfig config;
    config.headless = true;
    config.assetDir = CANOPY_ASSET_DIR;
    installModules(engine, config);
    const fs::path root = fs::path(CANOPY_ASSET_DIR) / "Resources";
    int loaded = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        std::string path = fs::relative(entry.path(), root).replace_extension().generic_string();
        Log::mark();
        EXPECT_NE(Resources::load(path), nullptr) << path;
        for (const std::string& line : Log::linesSinceMark())
            if (line.rfind("error: ", 0) == 0) ADD_FAILURE() << path << ": " << line;
        ++loaded;
    }
    EXPECT_GT(loaded, 50);
    Log::setEcho(true);
}
