// The services configuration: lookups by path, and the fallbacks when the file or a value is bad.

#include "platform/services/ServicesConfig.h"

#include "platform/core/Log.h"
#include "services/GPGSIds.h"

#include <gtest/gtest.h>

namespace {

// The configuration is reached through static calls and outlives a test, so the destructor clears
// it to keep one test's values out of the next. Log echo is off only while a test runs.
class ServicesConfigTest : public ::testing::Test {
protected:
    ServicesConfigTest() { Log::setEcho(false); }
    ~ServicesConfigTest() override {
        ServicesConfig::clear();
        Log::setEcho(true);
    }
};

TEST_F(ServicesConfigTest, ValuesByPathAndFallbacksLoggedOnce) {
    ASSERT_TRUE(ServicesConfig::loadText(
        R"({"constants": {"RateUsLink": "market://details?id=a.b", "Count": 3}})", "test.json"));
    EXPECT_EQ(ServicesConfig::getString("constants/RateUsLink", "x"), "market://details?id=a.b");
    Log::mark();
    // Count holds the number 3, which getString does not turn into "3": the caller gets the
    // fallback and the log names the file, the path and the value found.
    EXPECT_EQ(ServicesConfig::getString("constants/Count", "fb"), "fb");
    EXPECT_TRUE(Log::containsSinceMark("test.json: /constants/Count: expected a string, found 3"));
    EXPECT_EQ(ServicesConfig::getString("constants/Missing", ""), "");
    EXPECT_TRUE(Log::containsSinceMark("/constants/Missing: expected a string, found nothing"));
    Log::mark();
    // The same path was already reported before the new mark, so this second lookup must add no
    // line.
    ServicesConfig::getString("constants/Missing", "");
    EXPECT_TRUE(Log::linesSinceMark().empty());
}

TEST_F(ServicesConfigTest, BrokenOrMissingFileLeavesEveryFallback) {
    Log::mark();
    EXPECT_FALSE(ServicesConfig::loadText("{ not json", "broken.json"));
    EXPECT_TRUE(Log::containsSinceMark("broken.json: not valid JSON"));
    // Well-formed JSON is not enough: an array at the top level is refused too.
    EXPECT_FALSE(ServicesConfig::loadText("[1, 2]", "array.json"));
    EXPECT_FALSE(ServicesConfig::load("/nonexistent/services.json"));
    EXPECT_TRUE(Log::containsSinceMark("/nonexistent/services.json: cannot read"));
    EXPECT_EQ(ServicesConfig::getString("constants/RateUsLink", "fallback"), "fallback");
}

TEST_F(ServicesConfigTest, TheShippedFileHasEveryGameServiceId) {
    ASSERT_TRUE(ServicesConfig::load(ServicesConfig::defaultPath(CANOPY_ASSET_DIR)));
    Log::mark();
    GPGSIds::load();
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(Log::linesSinceMark().empty()) << Log::linesSinceMark().front();
    // An id equal to its own name would mean that the fallback was used.
    EXPECT_NE(GPGSIds::achievement_play_first_time, "achievement_play_first_time");
    ServicesConfig::clear();
    GPGSIds::load(); // without a file each id falls back to its own name
    EXPECT_EQ(GPGSIds::achievement_play_first_time, "achievement_play_first_time");
}

} // namespace
