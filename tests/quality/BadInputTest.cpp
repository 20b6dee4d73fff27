// Bad data from every side, through the real game: broken level files, a damaged store,
// malformed and unreachable remote configuration. Each must give a clear log line, leave the
// rest of the game playable, and keep the player's progress (a damaged store is kept aside).

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}
void writeAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A copy of the game's folders (assets/, config/) that a case may break.
struct Tree {
    fs::path root, assets, config, data;
    explicit Tree(const std::string& name) {
        root = fs::temp_directory_path() / ("canopy-bad-" + std::to_string(::getpid())) / name;
        fs::remove_all(root);
        assets = root / "assets", config = root / "config", data = root / "data";
        fs::create_directories(root);
        fs::copy(CANOPY_ASSET_DIR, assets, fs::copy_options::recursive);
        fs::copy(fs::path(CANOPY_ASSET_DIR).parent_path() / "config", config, fs::copy_options::recursive);
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::remove(root.parent_path(), ec); // the per-process folder, once its last case is gone
    }
    // A level is a map of the editor (.tmj); a scene-format .json is read when there is no map.
    fs::path level(int n) const {
        fs::path dir = assets / "Resources" / "Levels", map = dir / ("Level" + std::to_string(n) + ".tmj");
        return fs::exists(map) ? map : dir / ("Level" + std::to_string(n) + ".json");
    }
    // Runs a scenario against this tree; the exit status, with what the game printed in `out`.
    int play(const std::string& text, std::string& out) const {
        fs::path file = root / "case.scenario", log = root / "out.txt";
        writeAll(file, text);
        std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + CANOPY_BINARY +
                              "' --headless --assets '" + assets.string() + "' --data-dir '" + data.string() +
                              "' --scenario '" + file.string() + "' > '" + log.string() + "' 2>&1";
        int status = std::system(command.c_str());
        out = readAll(log);
        return status;
    }
};

struct Case {
    const char* name;
    std::function<void(const Tree&)> breakIt;  // after the progress is stored
    const char* message;                        // a log line holding this is expected
    bool storeDamaged = false;                  // progress is then in the file kept aside
};

const Case cases[] = {
    {"LevelNotJson", [](const Tree& t) { writeAll(t.level(5), "this is not a level {"); },
     "no level template at \"Levels/Level5\""},
    {"LevelCutShort",
     [](const Tree& t) {
         std::string s = readAll(t.level(5));
         writeAll(t.level(5), s.substr(0, s.size() / 2));
     },
     "no level template at \"Levels/Level5\""},
    {"LevelEmpty", [](const Tree& t) { writeAll(t.level(5), ""); }, "no level template at \"Levels/Level5\""},
    {"LevelIsAFolder",
     [](const Tree& t) {
         fs::path level = t.level(5);
         fs::remove(level);
         fs::create_directory(level);
     },
     "Levels/Level5.tmj: is a folder, not a file"},
    {"LevelMissingPrefab",
     [](const Tree& t) {
         std::string s = readAll(t.level(5));
         writeAll(t.level(5), std::regex_replace(s, std::regex("Pickups/Coin(\\.tj)?\""), "Pickups/NoSuchThing$1\"",
                                                 std::regex_constants::format_first_only));
     },
     "Pickups/NoSuchThing"},
    {"LevelFieldOfTheWrongType",
     [](const Tree& t) {
         std::string s = readAll(t.level(5));
         writeAll(t.level(5), std::regex_replace(s, std::regex("\"sortingOrder\": -?[0-9]+"), "\"sortingOrder\": \"front\"",
                                                 std::regex_constants::format_first_only));
     },
     "sortingOrder"},
    {"StoreDamaged",
     [](const Tree& t) {
         for (auto& e : fs::directory_iterator(t.data))
             if (e.path().filename().string().rfind("canopy-store.sqlite", 0) == 0 &&
                 e.path().filename() != "canopy-store.sqlite")
                 fs::remove(e.path());
         std::string s = readAll(t.data / "canopy-store.sqlite");
         for (size_t i = 0; i < 100 && i < s.size(); ++i) s[i] = static_cast<char>(0x5a ^ i);
         writeAll(t.data / "canopy-store.sqlite", s);
     },
     "damaged (", true},
    {"RemoteValuesMalformed", [](const Tree& t) { writeAll(t.config / "remote-config.json", "{\"coins\": 5,,}"); },
     "remote-config.json: line 1, column 13: syntax error"},
    {"RemoteValuesHostile",
     [](const Tree& t) { writeAll(t.config / "remote-config.json", "[" + std::string(100000, '[')); },
     "remote-config.json: line 1, column 257: arrays and objects nest deeper than 256 levels"},
    {"RemoteValuesDeepButClosed",
     [](const Tree& t) {
         writeAll(t.config / "remote-config.json", std::string(100000, '[') + std::string(100000, ']'));
     },
     "remote-config.json: line 1, column 257: arrays and objects nest deeper than 256 levels"},
    {"CrossPromotionDeep",
     [](const Tree& t) {
         writeAll(t.config / "remote-config.json",
                  "{\"entry_Ads\": true, \"entry_crosspromotion\": \"{\\\"enable\\\": true, \\\"numberofapps\\\": " +
                      std::string(100000, '[') + std::string(100000, ']') + "}\"}");
         // One run fetches it; the next starts with it active, as after a bad publish.
         std::string out;
         EXPECT_EQ(t.play("frames 5\n", out), 0) << out.substr(0, 2000);
     },
     "\"entry_crosspromotion\": line 1, column "},
    {"RemoteUnreachable",
     [](const Tree& t) {
         std::string s = readAll(t.config / "services.json");
         writeAll(t.config / "services.json",
                  std::regex_replace(s, std::regex("\"source\": \"remote-config.json\""),
                                     "\"source\": \"http://127.0.0.1:1/values.json\""));
     },
     "fetch Failure: http://127.0.0.1:1/values.json: Failed to connect"},
};

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, GivesItsMessageKeepsTheGamePlayableAndLosesNoProgress) {
    const Case& c = GetParam();
    Tree tree(c.name);
    std::string out;
    // Progress first, with everything intact; SettingsStore makes each write durable at once.
    ASSERT_EQ(tree.play("store set Unlocked_Level 6\nstore set BadInputProbe 1234\nframes 2\n", out), 0) << out;
    SettingsStore before;
    ASSERT_TRUE(before.open(tree.data.string()));
    before.flush();
    auto progress = before.dump();
    before.close();

    c.breakIt(tree);
    std::ostringstream s;
    s << "load-scene 2\nadverts off\nframes 3\ncall /LevelMap:LevelScreen.launch 0\nframes 10\n"
      << "expect-exists /Level1 true\nexpect-log \"" << std::regex_replace(c.message, std::regex("\""), "\\\"") << "\"\n";
    EXPECT_EQ(tree.play(s.str(), out), 0) << out;

    SettingsStore after;
    ASSERT_TRUE(after.open(tree.data.string()));
    if (!c.storeDamaged) {
        EXPECT_EQ(after.getInt("BadInputProbe"), 1234);
        EXPECT_EQ(after.getInt("Unlocked_Level"), 6);
        return;
    }
    // The damaged file is kept as it was found, next to the fresh store.
    bool kept = false;
    for (auto& e : fs::directory_iterator(tree.data))
        if (e.path().filename().string().find("canopy-store") != std::string::npos &&
            e.path().filename().string() != "canopy-store.sqlite" && e.path().extension() != ".sqlite-wal" &&
            e.path().extension() != ".sqlite-shm")
            kept = kept || readAll(e.path()).size() > 100;
    EXPECT_TRUE(kept) << "the damaged store was not kept aside";
    (void)progress;
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(cases), [](const auto& param) { return std::string(param.param.name); });

}  // namespace
