// Every reader of JSON from outside the program, given 100,000 nested brackets (well under any
// size cap): each refuses it with a message naming the source and the depth, and none runs out of
// stack. Both shapes matter: closed brackets parse, and it is walking the result that overflows.

#include "App.h"
#include "platform/anim/AnimationClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/reflect/SceneIO.h"
#include "platform/services/local/LocalRemoteConfig.h"
#include "platform/services/ServicesConfig.h"
#include "platform/tiled/TiledMap.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int deep = 100000;

std::string nested(char open, char close, const std::string& inside = "1") {
    return std::string(deep, open) + inside + std::string(deep, close);
}
// What the readers were fed: both kinds of bracket, as a document and inside one.
const std::string deepArray = nested('[', ']');
const std::string deepObjects = [] {
    std::string s;
    for (int i = 0; i < deep; ++i) s += "{\"a\":";
    return s + "1" + std::string(deep, '}');
}();

struct Reader {
    const char* name;
    // Reads text; false when it was refused, with the reader's error text (returned or logged).
    std::function<bool(const std::string& text, std::string& error)> read;
};

const Reader readers[] = {
    {"JsonValue",
     [](const std::string& text, std::string& error) { return JsonValue::parse(text, &error).exists(); }},
    {"RemoteConfigValues",
     [](const std::string& text, std::string& error) {
         std::map<std::string, std::string> values;
         return LocalRemoteConfig::parseValues(text, "remote-config.json", values, error);
     }},
    {"RemoteConfigValueInsideAnObject",
     [](const std::string& text, std::string& error) {
         std::map<std::string, std::string> values;
         return LocalRemoteConfig::parseValues("{\"coins\": " + text + "}", "remote-config.json", values, error);
     }},
    {"CrossPromotionNumberOfApps",
     [](const std::string& text, std::string& error) {
         // The panel's value as the game reads it (the remote value is JSON text itself).
         return JsonValue::parse("{\"enable\": true, \"numberofapps\": " + text + "}", &error).exists();
     }},
    {"SceneOrPrefabOrLevel",
     [](const std::string& text, std::string& error) {
         return SceneIO::parseText("{\"objects\": [{\"name\": \"A\", \"fields\": " + text + "}]}", "Level9.json",
                                   error) != nullptr;
     }},
    {"TiledMap",
     [](const std::string& text, std::string& error) {
         fs::path file = fs::temp_directory_path() / ("canopy-deep-map-" + std::to_string(::getpid()) + ".tmj");
         std::ofstream(file, std::ios::binary) << "{\"layers\": " << text << "}";
         bool ok = TiledMap::parseFile(file.string(), error) != nullptr;
         fs::remove(file);
         return ok;
     }},
    {"ServicesConfig",
     [](const std::string& text, std::string& error) {
         Log::mark();
         bool ok = ServicesConfig::loadText("{\"store\": " + text + "}", "services.json");
         ServicesConfig::clear();
         for (const std::string& line : Log::linesSinceMark()) error += line;
         return ok;
     }},
    {"AnimationClip",
     [](const std::string& text, std::string& error) {
         Log::mark();
         bool ok = AnimationClip::fromText(text, "Walk.anim.json") != nullptr;
         for (const std::string& line : Log::linesSinceMark()) error += line;
         return ok;
     }},
    {"SoundDefinition",
     [](const std::string& text, std::string& error) {
         Log::mark();
         bool ok = synth::renderText("{\"layers\": " + text + "}", "jump.sfx.json") != nullptr;
         for (const std::string& line : Log::linesSinceMark()) error += line;
         return ok;
     }},
    {"ProjectSettings",
     [](const std::string& text, std::string& error) {
         fs::path file = fs::temp_directory_path() / ("canopy-deep-project-" + std::to_string(::getpid()) + ".json");
         std::ofstream(file, std::ios::binary) << "{\"scenes\": " << text << "}";
         ProjectSettings settings;
         bool ok = loadProjectSettings(file.string(), settings, error);
         fs::remove(file);
         return ok;
     }},
};

class DeepJson : public ::testing::TestWithParam<Reader> {
protected:
    void SetUp() override { Log::setEcho(false); }
    void TearDown() override { Log::setEcho(true); }
};

TEST_P(DeepJson, IsRefusedWithItsDepthAndDoesNotOverflow) {
    for (const std::string* text : {&deepArray, &deepObjects}) {
        std::string error;
        EXPECT_FALSE(GetParam().read(*text, error));
        EXPECT_NE(error.find("nest deeper than 256 levels"), std::string::npos) << error.substr(0, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, DeepJson, ::testing::ValuesIn(readers),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(JsonDepth, CountsOnlyBracketsOutsideStringsAndAllowsTheLimitItself) {
    const std::string atLimit = std::string(maxJsonDepth, '[') + std::string(maxJsonDepth, ']');
    EXPECT_EQ(jsonTooDeepAt(atLimit), std::string_view::npos);
    EXPECT_TRUE(JsonValue::parse(atLimit).exists());
    EXPECT_EQ(jsonTooDeepAt("[" + atLimit + "]"), size_t(maxJsonDepth));
    // Brackets in strings, escaped quotes included, are text.
    EXPECT_EQ(jsonTooDeepAt("[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]"),
              std::string_view::npos);
    // Siblings do not add up: depth is nesting, not count.
    std::string siblings;
    for (int i = 0; i < 1000; ++i) siblings += "[[1]],";
    EXPECT_EQ(jsonTooDeepAt("[" + siblings + "0]"), std::string_view::npos);
    EXPECT_EQ(jsonDepthError("{\n  \"a\": " + std::string(300, '[')), "line 2, column 263: arrays and objects nest deeper than 256 levels");
}

} // namespace
