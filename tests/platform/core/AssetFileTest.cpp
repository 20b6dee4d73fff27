// Asset reads go through SDL's file layer; each failure names the file and what is wrong with it.

#include "platform/core/AssetFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(AssetFile, ReadsWholeFilesAndNamesEachFailure) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::path(::testing::TempDir()) / ("canopy-assetfile-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Level3.tmj");  // a folder where a file belongs
    // 3 MiB, to exceed the 2 MiB limit its case sets below.
    std::string big(3 << 20, 'x');
    std::ofstream(dir / "big.json") << big;
    // The length of 12 is given because a string built from the bare literal would end at the zero
    // byte, after 7 characters.
    std::ofstream(dir / "ok.json", std::ios::binary) << std::string("{\"a\":1}\0tail", 12);

    std::string bytes, error;
    ASSERT_TRUE(AssetFile::read((dir / "ok.json").string(), bytes, error)) << error;
    EXPECT_EQ(bytes, std::string("{\"a\":1}\0tail", 12)) << "binary-safe";
    EXPECT_TRUE(AssetFile::exists((dir / "ok.json").string()));

    struct Case {
        std::string file;
        size_t limit;
        std::string said;
    } cases[] = {
        {(dir / "Level3.tmj").string(), AssetFile::maxBytes, "Level3.tmj: is a folder, not a file"},
        {(dir / "missing.json").string(), AssetFile::maxBytes, "missing.json: cannot open"},
        {(dir / "big.json").string(), size_t(2) << 20, "big.json: larger than 2 MiB"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the check below proves a failed read empties the output
        // instead of leaving old content in it.
        bytes = "stale";
        EXPECT_FALSE(AssetFile::read(c.file, bytes, error, c.limit)) << c.file;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_TRUE(bytes.empty());
        // Leaves out big.json, which does exist and fails only because of its smaller limit.
        if (c.limit == AssetFile::maxBytes) {
            EXPECT_FALSE(AssetFile::exists(c.file)) << c.file;
        }
    }
    fs::remove_all(dir);
}
