/*
 * Builds small maps as JSON, writes them to a temporary folder and runs them through the parser
 * and builder against a headless engine. The free functions make the pieces (objects, properties,
 * layers), mapOf joins them with the shipped tilesets, and the fixture's load turns the result
 * into objects. Each load replaces the error lines of the one before, so a test reads them before
 * loading again.
 */
#pragma once
// Small maps written on the fly for the map reader's tests: a map with the game's own tilesets,
// layers given as JSON, loaded the way Resources::load loads a level.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/core/Scene.h"
#include "platform/store/SettingsStore.h"
#include "platform/tiled/TiledMap.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;

// The first gid of each tileset, used by both gidOf and mapOf, which have to agree. Tile 5 is gid
// 6 among the sprites and 2005 among the prefabs; sprite tile ids have to stay below 1999 or they
// would run into the prefabs' range.
constexpr int spriteGid = 1, prefabGid = 2000;

inline json readJsonFile(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

/// The gid of a sprite (assets path) or of a prefab's picture in the shipped tilesets.
inline int gidOf(const std::string& key) {
    fs::path tiled = fs::path(CANOPY_ASSET_DIR) / "tiled";
    // A key that starts with "sprites/" is a sprite file with its extension; any other is a prefab
    // key such as "Pickups/Coin".
    bool prefab = key.rfind("sprites/", 0) != 0;
    json ts = readJsonFile(tiled / (prefab ? "prefabs.tsj" : "sprites.tsj"));
    for (const json& t : ts["tiles"]) {
        std::string image = t["image"];
        if (prefab ? image == "prefabs/" + key + ".png" : image == "../" + key) return (prefab ? prefabGid : spriteGid) + t["id"].get<int>();
    }
    ADD_FAILURE() << "no tile for " << key;
    // Gid 0 is an empty cell, so the test goes on after the recorded failure.
    return 0;
}

inline std::string templatePath(const std::string& prefab) {
    return (fs::path(CANOPY_ASSET_DIR) / "tiled" / "templates" / (prefab + ".tj")).string();
}

/// A map of `columns` x `rows` tiles with the shipped tilesets (absolute paths).
inline json mapOf(int columns, int rows, json layers, json properties = json::array()) {
    fs::path tiled = fs::path(CANOPY_ASSET_DIR) / "tiled";
    return {{"type", "map"}, {"orientation", "orthogonal"}, {"infinite", false}, {"width", columns}, {"height", rows},
            {"tilewidth", 100}, {"tileheight", 100}, {"layers", layers}, {"properties", properties},
            {"tilesets", json::array({{{"firstgid", spriteGid}, {"source", (tiled / "sprites.tsj").string()}},
                                      {{"firstgid", prefabGid}, {"source", (tiled / "prefabs.tsj").string()}}})}};
}

inline json objectLayer(const std::string& name, json objects) {
    return {{"type", "objectgroup"}, {"name", name}, {"objects", objects}};
}
inline json point(int id, const std::string& name, double x, double y, json props = json::array()) {
    return {{"id", id}, {"name", name}, {"point", true}, {"x", x}, {"y", y}, {"properties", props}};
}
inline json prop(const std::string& name, const std::string& type, json value) {
    return {{"name", name}, {"type", type}, {"value", value}};
}
// Without a PlayerStart the reader logs an error, so maps expected to load cleanly include this
// layer. Its object takes id 99, which other objects in the map must not use.
inline json startLayer(double x = 50, double y = 100) { return objectLayer("Hero", json::array({point(99, "PlayerStart", x, y)})); }

class TiledMapTest : public ::testing::Test {
protected:
    TiledMapTest() {
        Log::setEcho(false);
        Prefs::use(nullptr);
        AppConfig config;
        config.headless = true;
        config.assetDir = CANOPY_ASSET_DIR;
        installModules(engine, config);
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("canopy-tiled-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    ~TiledMapTest() override {
        fs::remove_all(dir);
        Log::setEcho(true);
    }

    /// Writes and builds a map; its error lines are in `errors`.
    GameObject* load(const json& map, const std::string& name = "Test") {
        fs::path file = dir / (name + ".tmj");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is parsed.
        std::ofstream(file) << map.dump(1);
        Log::mark();
        std::string error;
        auto parsed = TiledMap::parseFile(file.string(), error);
        GameObject* root = nullptr;
        if (parsed) {
            auto roots = TiledMap::build(*parsed, engine.templateStore());
            // Only the first root is returned; the result is null when parsing fails or nothing is
            // built.
            if (!roots.empty()) root = roots.front();
        }
        errors.clear();
        for (const std::string& line : Log::linesSinceMark())
            if (line.rfind("error: ", 0) == 0) errors.push_back(line);
        // A parse failure reports through its own string, which is added here so that tests find
        // every fault in one list.
        if (!parsed) errors.push_back(error);
        return root;
    }

    std::string allErrors() const {
        std::string out;
        for (const auto& e : errors) out += e + "\n";
        return out;
    }

    Engine engine{CANOPY_ASSET_DIR};
    fs::path dir;
    std::vector<std::string> errors;
};
