// The maps are what the editor writes: each one goes through the editor itself (headless export),
// comes back the same, and the game builds the export to the same objects as the file.

#include "TiledMapFixture.h"

#include "platform/reflect/SceneIO.h"

#include <cstdlib>

namespace {

std::vector<fs::path> shippedMaps() {
    std::vector<fs::path> maps;
    for (const fs::path& dir : {fs::path(CANOPY_ASSET_DIR) / "Resources" / "Levels", fs::path(CANOPY_TEST_DIR) / "platform" / "tiled" / "fixtures"})
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".tmj") maps.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the order of runs and failures the
    // same everywhere.
    std::sort(maps.begin(), maps.end());
    return maps;
}

/// What the file says, independent of where it is and of what the editor leaves out without the
/// project loaded (the names of class types; the game reads a class's type from the property's name).
json normal(const json& v, const fs::path& base) {
    if (v.is_object()) {
        json out = json::object();
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "propertytype") continue;
            // The export lies in a temporary folder, so its relative paths differ from the map's.
            // Resolved against each file's own folder, "../../tiled/sprites.tsj" in
            // Resources/Levels and the export's path to the same tileset become one string.
            if ((it.key() == "source" || it.key() == "template" || it.key() == "image") && it->is_string())
                out[it.key()] = fs::weakly_canonical(base / it->get<std::string>()).string();
            else
                out[it.key()] = normal(*it, base);
        }
        // Properties are compared by name, not by position. Other arrays keep their order, since
        // the order of layers and objects carries meaning.
        if (out.contains("properties") && out["properties"].is_array())
            std::sort(out["properties"].begin(), out["properties"].end(),
                      [](const json& a, const json& b) { return a.value("name", "") < b.value("name", ""); });
        return out;
    }
    if (v.is_array()) {
        json out = json::array();
        for (const json& e : v) out.push_back(normal(e, base));
        return out;
    }
    return v;
}

/// The first place two documents differ, for the failure message.
std::string firstDifference(const json& a, const json& b, const std::string& at = "") {
    // Integers and floats are different JSON types, so 3 against 3.0 has to get past this check to
    // the numeric comparison at the end.
    if (a.type() != b.type() && !(a.is_number() && b.is_number())) return at + ": " + a.dump().substr(0, 80) + " / " + b.dump().substr(0, 80);
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            // Has to come before b[it.key()], because indexing a const object with an absent key
            // is undefined.
            if (!b.contains(it.key())) return at + "/" + it.key() + ": left out by the editor";
            std::string d = firstDifference(*it, b[it.key()], at + "/" + it.key());
            if (!d.empty()) return d;
        }
        // The first loop sees only the keys of a; this one finds those that b alone has.
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) return at + "/" + it.key() + ": added by the editor (" + it->dump().substr(0, 60) + ")";
        return "";
    }
    if (a.is_array()) {
        // Equal sizes are what keeps b[i] in range below.
        if (a.size() != b.size()) return at + ": " + std::to_string(a.size()) + " entries, the editor writes " + std::to_string(b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            std::string d = firstDifference(a[i], b[i], at + "/" + std::to_string(i));
            if (!d.empty()) return d;
        }
        return "";
    }
    // The tolerance absorbs rounding when the editor writes a decimal out again.
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) < 1e-9 ? "" : at + ": " + a.dump() + " / " + b.dump();
    return a == b ? "" : at + ": " + a.dump().substr(0, 80) + " / " + b.dump().substr(0, 80);
}

}  // namespace

// For each map, first the JSON of file and export is compared, then the object trees the two
// build. The second check covers what normal() drops or reorders.
TEST_F(TiledMapTest, EveryMapExportsFromTheEditorUnchangedAndBuildsTheSameObjects) {
    ASSERT_EQ(std::system("command -v tiled > /dev/null"), 0) << "the map editor is missing: run tools/setup-debian.sh";
    std::vector<fs::path> maps = shippedMaps();
    ASSERT_FALSE(maps.empty());
    for (const fs::path& map : maps) {
        // The export keeps the map's file name because the root object is named after the file;
        // another name would make the two builds differ.
        fs::path out = dir / map.filename();
        // The offscreen platform lets the editor run without a display. Its output goes to a log
        // in the test's folder, which the fixture removes at the end.
        std::string command = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + dir.string() + "' tiled --export-map json '" +
                              map.string() + "' '" + out.string() + "' > '" + (dir / "tiled.log").string() + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << map << ": the editor could not export it";
        json mine = normal(readJsonFile(map), map.parent_path()), theirs = normal(readJsonFile(out), out.parent_path());
        EXPECT_EQ(firstDifference(mine, theirs), "") << map.filename() << " is not what the editor writes";

        // Both build the same objects (written out in the scene format, references as paths).
        auto build = [&](const fs::path& file) {
            // Marked before parsing, so the error lines gathered below belong to this file alone.
            Log::mark();
            std::string error;
            auto parsed = TiledMap::parseFile(file.string(), error);
            EXPECT_TRUE(parsed) << error;
            std::vector<GameObject*> roots = parsed ? TiledMap::build(*parsed, engine.templateStore()) : std::vector<GameObject*>{};
            for (const std::string& line : Log::linesSinceMark())
                if (line.rfind("error: ", 0) == 0) ADD_FAILURE() << file << ": " << line;
            std::vector<const GameObject*> written(roots.begin(), roots.end());
            return SceneIO::write(written);
        };
        std::string a = build(map), b = build(out);
        // Keeps two builds that both came out empty from passing as equal.
        EXPECT_GT(a.size(), 100u) << map;
        if (a != b) {
            size_t at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
            // Shows up to 200 characters before the difference and 200 after: a difference at 500
            // prints from 300 to 700. The start never lies past the end of either string, so
            // substr cannot throw.
            size_t from = at > 200 ? at - 200 : 0;
            ADD_FAILURE() << map.filename() << ": the export builds other objects; the file's:\n"
                          << a.substr(from, 400) << "\nthe export's:\n" << b.substr(from, 400);
        }
    }
}
