// The log file: every line with its time, level and area; rotation keeps it bounded.

#include "platform/core/Log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LogFile : ::testing::Test {
    fs::path dir = fs::path(::testing::TempDir()) / ("canopy-log-" + std::to_string(getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        Log::setEcho(false);
    }
    void TearDown() override {
        Log::setFile("");
        Log::setRotation(2 * 1024 * 1024, 3);
        fs::remove_all(dir);
    }
};
} // namespace

TEST_F(LogFile, EveryLineCarriesTimeLevelAndArea) {
    Log::setFile((dir / "canopy.log").string());
    Log::trace("i= 6");
    Log::warn("low on space");
    Log::setFile("");
    std::string text = readAll(dir / "canopy.log");
    std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}Z (trace|warn ) (\S+) +(.*))");
    std::smatch m;
    std::istringstream lines(text);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    ASSERT_TRUE(std::regex_match(first, m, line)) << first;
    EXPECT_EQ(m[1], "trace");
    EXPECT_EQ(m[2], "core") << "the folder of the calling file";
    EXPECT_EQ(m[3], "i= 6") << "the words stay as they are";
    ASSERT_TRUE(std::regex_match(second, m, line)) << second;
    EXPECT_EQ(m[1], "warn ");
    EXPECT_TRUE(Log::containsSinceMark("trace: i= 6"));
}

TEST_F(LogFile, AreasFollowTheSourceFolders) {
    struct Case {
        const char* file;
        const char* area;
    } cases[] = {
        {"src/level/LevelManeger.cpp", "level"},
        {"src/platform/store/SettingsStore.cpp", "store"},
        {"/home/x/canopy/src/hero/MovementPlayer.cpp", "hero"},
        {"src/app/App.cpp", "app"},
        {"tests/core/LogTest.cpp", "core"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::areaOf(c.file), c.area) << c.file;
}

TEST_F(LogFile, AFullFileMovesAsideAndTheOldestFallsOff) {
    Log::setRotation(1000, 2);
    Log::setFile((dir / "canopy.log").string());
    for (int i = 0; i < 100; ++i) Log::info(cat("line ", i, " of a long run, padded to some length"));
    Log::setFile("");
    EXPECT_TRUE(fs::exists(dir / "canopy.log"));
    EXPECT_TRUE(fs::exists(dir / "canopy.log.1"));
    EXPECT_TRUE(fs::exists(dir / "canopy.log.2"));
    EXPECT_FALSE(fs::exists(dir / "canopy.log.3")) << "two old files kept";
    for (const char* name : {"canopy.log", "canopy.log.1", "canopy.log.2"})
        EXPECT_LE(fs::file_size(dir / name), 1200u) << name;
    EXPECT_NE(readAll(dir / "canopy.log").find("line 99"), std::string::npos) << "the newest line is in the file";
}
