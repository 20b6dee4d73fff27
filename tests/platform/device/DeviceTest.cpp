#include "platform/device/Device.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

TEST(Device, UrlValidation) {
    struct Case {
        std::string url;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"https://example.com/page?id=1&x=%20y#top", true},
        {"http://example.com", true},
        {"HTTPS://Example.com:8080/a", true},
        {"http://[::1]:8080/", true},
        {"market://details?id=com.example.game", true},
        {"", false},
        {"example.com", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.com", false}, // would read as an option to the opener
        {"https://", false},
        {"https:///path", false},
        {"https://.example.com", false},
        {"market://", false},
        {"https://user:secret@example.com/", false},
        {"https://example.com/a b", false},
        {"https://example.com/a\nb", false},
        {"https://example.com/\t", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7f", false},
        {"https://example.com/$(reboot)`id`", false},
        {"https://example.com/\"; rm -rf ~", false},
        {"https://example.com/a|b", false},
        {"https://exämple.com/", false},
        {"https://example.com/" + std::string(3000, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Device::isValidUrl(c.url), c.valid) << c.url;
}

TEST(Device, OpenUrlLogsAndRefusesWithoutOpening) {
    Log::setEcho(false);
    Device::setOpenLinksForReal(false);
    Log::mark();
    EXPECT_TRUE(Device::openUrl("https://example.com/rate"));
    EXPECT_TRUE(Log::containsSinceMark("info: open url https://example.com/rate"));
    EXPECT_FALSE(Device::openUrl("https://example.com/\nerror: forged line"));
    // The refused address is logged on one line, its control character escaped.
    EXPECT_TRUE(
        Log::containsSinceMark("error: openUrl refused \"https://example.com/\\x0aerror: forged line\""));
    for (const std::string& line : Log::linesSinceMark())
        EXPECT_EQ(line.find('\n'), std::string::npos);
    Log::setEcho(true);
}

TEST(Random, SameSeedSameSequence) {
    auto draw = [] {
        std::vector<float> out;
        for (int i = 0; i < 200; ++i) {
            out.push_back(static_cast<float>(Random::range(0, 1000)));
            out.push_back(Random::range(-2.5f, 2.5f));
            out.push_back(Random::value());
        }
        return out;
    };
    Random::seed(42);
    std::vector<float> first = draw();
    Random::seed(42);
    EXPECT_EQ(draw(), first);
    Random::seed(43);
    EXPECT_NE(draw(), first);

    // Pinned values: the mapping is ours, so a seed replays alike with any standard library.
    Random::seed(1);
    EXPECT_EQ(Random::range(0, 100), 41);
    EXPECT_EQ(Random::range(0, 100), 99); // mt19937(1) gives 1791095845, 4282876139
}

TEST(Random, RangesStayInBoundsAndReachBothEnds) {
    Random::seed(7);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = Random::range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
        float f = Random::range(1.5f, 2.0f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.0f);
        float g = Random::range(2.0f, -1.0f); // bounds in either order
        ASSERT_GE(g, -1.0f);
        ASSERT_LE(g, 2.0f);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(5, 2), 5);
    EXPECT_EQ(Random::range(3.0f, 3.0f), 3.0f);
    int wide = Random::range(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
}
