// The program's pieces: the command line, the project file and the data folder.

#include "App.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Scratch folders go when the test program ends, so repeated runs do not fill the temporary folder.
struct ScratchFolders {
    std::vector<fs::path> dirs;
    // Runs after main has returned. The error_code form of remove_all reports a failed removal
    // through ec instead of throwing, as an exception leaving a destructor would end the program.
    ~ScratchFolders() {
        std::error_code ec;
        for (const fs::path& d : dirs) fs::remove_all(d, ec);
    }
} scratch;

// Returns a path that does not exist yet. Callers let writeFile or prepareDataDir create it, so a
// test can also see what the code under test makes by itself.
fs::path freshDir(const std::string& name) {
    // Per process: test runs of other build folders may share this machine's temporary folder.
    fs::path dir = fs::path(::testing::TempDir()) / ("canopy-app-" + name + "-" + std::to_string(getpid()));
    // A crashed run can leave a folder behind, and process numbers are reused. Old files would
    // make checks such as "does not exist" fail for the wrong reason.
    fs::remove_all(dir);
    scratch.dirs.push_back(dir);
    return dir;
}

// Replaces the file if it is there, which lets one test load several versions of the same
// project.json.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next call can read the full text.
    std::ofstream(path) << text;
}

// Keeps expected warnings off the console and sets the mark, so containsSinceMark sees just the
// lines logged during this test. As a scoped object it restores the echo even when an ASSERT
// leaves the test early.
struct QuietLog {
    QuietLog() {
        Log::setEcho(false);
        Log::mark();
    }
    ~QuietLog() { Log::setEcho(true); }
};
} // namespace

TEST(AppCommandLine, ReadsEveryOption) {
    AppOptions o;
    std::string error;
    // Covers both spellings of a value, "--seed N" and "--frames=N". The seed is 4294967295, the
    // largest 32-bit unsigned value, so a parser going through a signed int would fail here.
    ASSERT_TRUE(
        parseCommandLine({"--headless", "--data-dir", "/tmp/d", "--seed", "4294967295", "--frames=120",
                          "--dt", "0.02", "--screenshot", "shot.png", "--assets", "/tmp/a", "--fresh-data", "--physics-debug"},
                         o, error))
        << error;
    EXPECT_TRUE(o.config.headless);
    EXPECT_EQ(o.config.dataDir, "/tmp/d");
    EXPECT_EQ(o.config.seed, 4294967295u);
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(o.frames, 120);
    EXPECT_FLOAT_EQ(o.config.frameSeconds, 0.02f);
    EXPECT_EQ(o.config.screenshotPath, "shot.png");
    EXPECT_EQ(o.config.assetDir, "/tmp/a");
    EXPECT_TRUE(o.freshData);
    EXPECT_TRUE(o.config.physicsDebug);

    // The same o is parsed into again on purpose: options absent from the second line must fall
    // back to their defaults. For example frames goes from 120 to -1 and headless from true to
    // false.
    ASSERT_TRUE(parseCommandLine({"--scenario", "a.scenario", "--data-dir", "/tmp/d"}, o, error)) << error;
    EXPECT_EQ(o.scenarioPath, "a.scenario");
    EXPECT_FALSE(o.config.headless);
    // -1 stands for "no count given". It has to differ from 0, which is a count that --frames
    // accepts.
    EXPECT_EQ(o.frames, -1);
    EXPECT_FALSE(o.seedGiven);
    EXPECT_FLOAT_EQ(o.config.frameSeconds, 1.0f / 60.0f);
    EXPECT_EQ(o.config.assetDir, CANOPY_ASSET_DIR);
    EXPECT_FALSE(o.config.physicsDebug);
}

TEST(AppCommandLine, RejectsBadArguments) {
    // The error is a fragment to look for, so a row can leave out the part of the message that it
    // does not test.
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Several rows sit just past a limit: 4294967296 is one more than the largest seed, and a --dt
    // of 0 is a frame of no length. The nan row matters because nan compares false with
    // everything, so a careless range test lets it through.
    const Case cases[] = {
        {{"--fly"}, "unknown option --fly"},
        {{"play"}, "unexpected argument \"play\""},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-1"}, "--seed expects a whole number from 0 to 4294967295, found \"-1\""},
        {{"--seed", "4294967296"}, "--seed expects a whole number"},
        {{"--frames", "ten"}, "--frames expects a count of frames (0 or more), found \"ten\""},
        {{"--dt", "0"}, "--dt expects a frame length in seconds"},
        {{"--dt", "2"}, "--dt expects a frame length"},
        {{"--dt=nan"}, "--dt expects a frame length"},
        {{"--data-dir="}, "--data-dir needs a value, found an empty one"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--log-level", "loud"}, "--log-level expects trace, debug, info, warn or error, found \"loud\""},
        {{"--frames", "5", "--scenario", "a.scenario"}, "--frames and --scenario do not go together"},
    };
    for (const Case& c : cases) {
        // Fresh options for each row keep values from one failed parse out of the next.
        AppOptions o;
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << c.args[0] << " gave: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(AppCommandLine, DataFolderDefaultsToTheUsersDataHome) {
    // The values are copied into strings because the pointer from getenv may stop being valid once
    // setenv changes the variable.
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The system's folder is made when first asked for, so the homes are scratch folders.
    fs::path scratch = fs::temp_directory_path() / ("canopy-home-" + std::to_string(getpid()));
    // Cleared first so that a folder left by an earlier process with the same number cannot affect
    // the result.
    fs::remove_all(scratch);
    std::string ann = (scratch / "home" / "ann").string(), data = (scratch / "data" / "ann").string();
    setenv("HOME", ann.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    EXPECT_EQ(defaultDataDir(), data + "/canopy-quest");
    // A relative XDG_DATA_HOME is passed over, so the answer falls back to .local/share under
    // HOME, the same as when the variable is unset two lines below.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(defaultDataDir(), ann + "/.local/share/canopy-quest");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir(), ann + "/.local/share/canopy-quest");
    AppOptions o;
    std::string error;
    // No --data-dir is given, so the parser has to fill in the default folder itself.
    ASSERT_TRUE(parseCommandLine({"--headless"}, o, error));
    EXPECT_EQ(o.config.dataDir, ann + "/.local/share/canopy-quest");
    // With HOME unset too the game still starts: in the account's home.
    unsetenv("HOME");
    ASSERT_TRUE(parseCommandLine({"--headless"}, o, error)) << error;
    // The expected home comes from the password database entry of the current user, a source that
    // does not depend on the environment.
    EXPECT_EQ(o.config.dataDir, std::string(getpwuid(getuid())->pw_dir) + "/.local/share/canopy-quest");
    fs::remove_all(scratch);

    // Both variables are unset at this point, so one that was absent at the start needs no
    // restoring. Later tests, and child processes they start, see the old values again.
    if (!oldHome.empty()) setenv("HOME", oldHome.c_str(), 1);
    if (!oldXdg.empty()) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
}

TEST(AppProject, ReadsScenesAndGravity) {
    QuietLog quiet;
    fs::path dir = freshDir("project-ok");
    // The listed scene files have to exist, since loading the project checks each name against the
    // disk.
    writeFile(dir / "scenes/A.json", "{\"objects\": []}");
    writeFile(dir / "scenes/B.json", "{\"objects\": []}");
    writeFile(dir / "project.json",
              R"({"scenes": ["scenes/A.json", "scenes/B.json"], "gravity": [1.5, -9.8]})");
    ProjectSettings p;
    std::string error;
    ASSERT_TRUE(loadProjectSettings((dir / "project.json").string(), p, error)) << error;
    EXPECT_EQ(p.scenes, (std::vector<std::string>{"scenes/A.json", "scenes/B.json"}));
    EXPECT_FLOAT_EQ(p.gravity.x, 1.5f);
    EXPECT_FLOAT_EQ(p.gravity.y, -9.8f);

    // A broken gravity or an unknown field is logged and the rest still loads.
    writeFile(dir / "project.json", R"({"scenes": ["scenes/A.json"], "gravity": "down", "gravty": 1})");
    // p still holds the gravity of the first load, -9.8. Reading -30 afterwards shows that a
    // broken value gives the default and does not leave the old one in place.
    ASSERT_TRUE(loadProjectSettings((dir / "project.json").string(), p, error)) << error;
    EXPECT_FLOAT_EQ(p.gravity.y, -30.0f);
    EXPECT_TRUE(Log::containsSinceMark("project.json: \"gravity\": expected [x, y] in m/s², found \"down\""));
    EXPECT_TRUE(Log::containsSinceMark("project.json: unknown field \"gravty\"; ignored"));
}

TEST(AppProject, BrokenSceneListsNameFileAndField) {
    QuietLog quiet;
    fs::path dir = freshDir("project-bad");
    // A.json exists so that the list with a 3 in it fails at entry [1] and not already at entry
    // [0].
    writeFile(dir / "scenes/A.json", "{\"objects\": []}");
    struct Case {
        const char* text;
        const char* error;
    };
    // Columns count from 1. In the first row the opening bracket is at 12, the quoted scene name
    // fills 13 to 27, the comma is at 28, and the error is reported at 29, the bracket where
    // another entry was expected.
    const Case cases[] = {
        {"{\"scenes\": [\"scenes/A.json\",]}", "project.json: parse error at line 1, column 29"},
        {"[1, 2]", "project.json: expected an object with \"scenes\", found [1,2]"},
        {"{}", "project.json: \"scenes\": expected a list of scene files, found nothing"},
        {"{\"scenes\": []}", "\"scenes\": expected a list of scene files, found []"},
        {"{\"scenes\": [\"scenes/A.json\", 3]}",
         "project.json: \"scenes\"[1]: expected a scene file name, found 3"},
        {"{\"scenes\": [\"scenes/Nope.json\"]}", "\"scenes\"[0]: no file "},
        {"{\"scenes\": [\"../secret.json\"]}",
         "\"scenes\"[0]: \"../secret.json\" is not a path inside the asset folder"},
        {"{\"scenes\": [\"/etc/passwd\"]}", "is not a path inside the asset folder"},
    };
    for (const Case& c : cases) {
        // Overwrites the previous row's text; the scene files beside it stay as they are.
        writeFile(dir / "project.json", c.text);
        ProjectSettings p;
        std::string error;
        EXPECT_FALSE(loadProjectSettings((dir / "project.json").string(), p, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
    ProjectSettings p;
    std::string error;
    EXPECT_FALSE(loadProjectSettings((dir / "none.json").string(), p, error));
    EXPECT_NE(error.find("none.json: cannot read the project file"), std::string::npos) << error;
}

TEST(AppDataDir, FreshDataEmptiesOnlyAFolderTheGameMade) {
    fs::path dir = freshDir("data");
    std::string error;
    // The folder does not exist yet, so this call creates it and leaves the .canopy-data marker
    // that later proves the game made it.
    ASSERT_TRUE(prepareDataDir((dir / "game").string(), false, error)) << error;
    writeFile(dir / "game/canopy.log", "old");
    writeFile(dir / "game/sub/file", "old");
    // With true the folder is emptied, subfolders included, because the marker is there. The
    // marker must be present afterwards too, or the next fresh start would be refused.
    ASSERT_TRUE(prepareDataDir((dir / "game").string(), true, error)) << error;
    EXPECT_FALSE(fs::exists(dir / "game/canopy.log"));
    EXPECT_FALSE(fs::exists(dir / "game/sub"));
    EXPECT_TRUE(fs::exists(dir / "game/.canopy-data"));

    // A folder that already held someone's files is never emptied, nor marked as the game's.
    writeFile(dir / "mine/notes.txt", "keep me");
    // Without a request to empty it, a folder holding other files is accepted for use. It must
    // stay unmarked, since a marker would let the next call delete notes.txt.
    ASSERT_TRUE(prepareDataDir((dir / "mine").string(), false, error)) << error;
    EXPECT_FALSE(prepareDataDir((dir / "mine").string(), true, error));
    EXPECT_NE(error.find("was not made by the game"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(dir / "mine/notes.txt"));
    EXPECT_FALSE(fs::exists(dir / "mine/.canopy-data"));

    // A plain file where the folder should be is an error even when nothing is to be emptied.
    writeFile(dir / "file", "x");
    EXPECT_FALSE(prepareDataDir((dir / "file").string(), false, error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
}
