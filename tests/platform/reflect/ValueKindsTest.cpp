// The value-kind table: every kind has its own row, and values pass through animation channels
// the way the animator writes them.

#include "platform/core/Color.h"
#include "platform/reflect/ValueKinds.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
enum class Mood { Calm, Angry, Asleep };
struct Holder {
    std::vector<Ref<GameObject>> refs;
};
} // namespace

TEST(ValueKinds, EachKindHasItsOwnRow) {
    for (int k = 0; k <= int(Kind::Struct); ++k) {
        const KindRow& row = kindRow(Kind(k));
        EXPECT_EQ(int(row.kind), k);
        // A kind with a JSON form of its own has all of it, and prints itself too.
        EXPECT_EQ(row.fromJson != nullptr, row.toJson != nullptr) << row.name;
        EXPECT_EQ(row.fromJson != nullptr, row.print != nullptr) << row.name;
    }
    EXPECT_TRUE(mayHoldRefs(typeDesc<std::vector<Ref<GameObject>>>()));
    EXPECT_TRUE(mayHoldRefs(typeDesc<Holder>())); // a struct may hold them
    EXPECT_FALSE(mayHoldRefs(typeDesc<std::vector<float>>()));
}

TEST(ValueKinds, ChannelsRoundTripAndRoundWholeKinds) {
    int i = 0;
    fromChannels(typeDesc<int>(), &i, {2.6f, 0, 0, 0});
    EXPECT_EQ(i, 3);
    long long big = 0;
    fromChannels(typeDesc<long long>(), &big, {-1.5f, 0, 0, 0});
    EXPECT_EQ(big, -2);
    EXPECT_EQ(readInteger(typeDesc<long long>(), &big), -2);
    bool b = false;
    fromChannels(typeDesc<bool>(), &b, {0.25f, 0, 0, 0});
    EXPECT_TRUE(b);
    Mood m = Mood::Calm;
    fromChannels(typeDesc<Mood>(), &m, {2, 0, 0, 0});
    EXPECT_EQ(m, Mood::Asleep);
    Color c{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(toChannels(typeDesc<Color>(), &c), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    glm::vec3 v{};
    fromChannels(typeDesc<glm::vec3>(), &v, {1, 2, 3, 4});
    EXPECT_EQ(v, glm::vec3(1, 2, 3));
    EXPECT_EQ(channelCount(Kind::Vec2), 2);
    EXPECT_EQ(channelCount(Kind::Float), 1);
    std::string s = "kept";
    fromChannels(typeDesc<std::string>(), &s, {1, 0, 0, 0}); // no numbers: left alone
    EXPECT_EQ(s, "kept");
}
