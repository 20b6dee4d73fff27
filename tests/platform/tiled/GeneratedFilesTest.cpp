// The editor's view of the game (tiledgen's templates, tilesets and property types) covers every
// prefab, sprite and component field there is; run tiledgen when this fails.

#include "TiledMapFixture.h"

#include "platform/reflect/Reflect.h"

#include <set>

// Three checks read the written files back and compare them with the assets and the registry.
// Templates are checked both ways, sprites and fields only from the game's side, so an extra tile
// or class member passes.
TEST_F(TiledMapTest, TemplatesTilesetsAndPropertyTypesCoverThePrefabsSpritesAndFields) {
    const fs::path assets = CANOPY_ASSET_DIR, tiled = assets / "tiled";
    const char* fix = " (run build/<preset>/tools/tiledgen/tiledgen and commit what it writes)";
    std::set<std::string> prefabs;
    for (const auto& e : fs::recursive_directory_iterator(assets / "Resources")) {
        std::string rel = fs::relative(e.path(), assets / "Resources").replace_extension().generic_string();
        // The path without its extension is the prefab's key: Resources/Pickups/Coin.json becomes
        // "Pickups/Coin". JSON under Levels/ is left out, so it needs no template.
        if (e.path().extension() == ".json" && rel.rfind("Levels/", 0) != 0) prefabs.insert(rel);
    }
    for (const std::string& p : prefabs) {
        fs::path t = tiled / "templates" / (p + ".tj");
        // Ends the test on a missing file, because json::parse on the next line would throw on a
        // stream that did not open.
        ASSERT_TRUE(fs::exists(t)) << p << " has no template" << fix;
        // The prefab's key has to be the template object's first property; another property ahead
        // of it fails the check.
        EXPECT_EQ(readJsonFile(t)["object"]["properties"][0]["value"], p) << t;
    }
    for (const auto& e : fs::recursive_directory_iterator(tiled / "templates")) {
        std::string rel = fs::relative(e.path(), tiled / "templates").replace_extension().generic_string();
        if (e.is_regular_file()) {
            EXPECT_TRUE(prefabs.count(rel)) << e.path() << " stands for no prefab" << fix;
        }
    }
    std::set<std::string> sprites;
    const json spriteSet = readJsonFile(tiled / "sprites.tsj");
    for (const json& t : spriteSet["tiles"]) sprites.insert(t["image"].get<std::string>());
    for (const auto& e : fs::recursive_directory_iterator(assets / "sprites"))
        if (e.path().extension() == ".svg" || e.path().extension() == ".png") {
            // Image paths in the tileset are relative to the tiled folder, so
            // sprites/world/ground-meadow.svg is looked up as
            // "../sprites/world/ground-meadow.svg".
            EXPECT_TRUE(sprites.count("../" + fs::relative(e.path(), assets).generic_string())) << e.path() << " is in no tileset" << fix;
        }

    std::map<std::string, std::set<std::string>> classes;
    const json project = readJsonFile(assets / "canopy.tiled-project");
    for (const json& t : project["propertyTypes"])
        if (t["type"] == "class")
            for (const json& m : t["members"]) classes[t["name"]].insert(m["name"].get<std::string>());
    for (const TypeInfo* info : Registry::all()) {
        // A type without a create function needs no property type.
        if (!info->create) continue;
        ASSERT_TRUE(classes.count(info->name)) << "no property type for " << info->name << fix;
        for (const FieldInfo& f : info->fields())
            if (!f.isStatic() && !f.isProperty()) {
                EXPECT_TRUE(classes[info->name].count(f.name)) << info->name << "." << f.name << " is not in the property types" << fix;
            }
    }
}
