// The progress owner: its key table, the one overflow rule of coins and experience, and the
// listeners a change reaches.

#include "hero/PlayerManeger.h"
#include "hero/Progress.h"
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

using Progress::Key;
using P = PlayerManeger;

// Every test starts on an empty in-memory store that Prefs is pointed at, and with zeroed
// counters. The counters are static fields of PlayerManeger and would otherwise carry one test's
// coins into the next.
struct ProgressTest : ::testing::Test {
    SettingsStore store;
    void SetUp() override {
        store.openInMemory();
        Prefs::use(&store);
        P::TotalCoins = P::CoinsSpent = P::PlayerExperience = 0;
    }
    // Prefs was given the address of a member, so it must let go before the fixture is destroyed.
    void TearDown() override { Prefs::use(nullptr); }
};

TEST_F(ProgressTest, EveryKeyIsDeclaredOnceWithAFirstRunValueInsideItsRange) {
    std::set<std::string> names;
    // The walk casts 0 up to Count - 1 to keys, so Count has to stay last and the values before it
    // without gaps.
    for (int i = 0; i < int(Key::Count); ++i) {
        const Progress::KeyInfo& k = Progress::info(Key(i));
        EXPECT_TRUE(names.insert(k.name).second) << k.name << " is declared twice";
        if (!k.text) {
            EXPECT_TRUE(Progress::inRange(Key(i), k.firstRun)) << k.name;
        }
    }
}

TEST_F(ProgressTest, CoinsAndExperienceSaturateTheSameWayAndASpendBeyondTheBalanceChangesNothing) {
    struct Case {
        int start, earned, balance;
    } cases[] = {{0, 250, 250}, {INT_MAX - 5, 100, INT_MAX}, {100, -300, 0}, {INT_MAX, INT_MAX, INT_MAX}};
    for (const Case& c : cases) {
        // Only the field is set here; the store still holds the previous case's result. In the
        // second case the sum must start from INT_MAX - 5 and not from the stored 250, or the
        // balance would be 350.
        P::TotalCoins = c.start;
        Progress::earnCoins(c.earned);
        EXPECT_EQ(P::TotalCoins, c.balance) << c.start << " + " << c.earned;
        EXPECT_EQ(Progress::get(Key::TotalCoins), c.balance);
        P::PlayerExperience = c.start;
        Progress::gainExperience(c.earned);
        EXPECT_EQ(P::PlayerExperience, c.balance);
        EXPECT_EQ(Progress::get(Key::Experience), c.balance);
    }

    // The loop leaves INT_MAX in the field, so the spending part sets its own start.
    P::TotalCoins = 0;
    Progress::earnCoins(120);
    EXPECT_FALSE(Progress::spendCoins(121));
    // A negative spend is refused too; subtracting -5 would raise the balance to 125.
    EXPECT_FALSE(Progress::spendCoins(-5));
    EXPECT_EQ(P::TotalCoins, 120);
    EXPECT_EQ(P::CoinsSpent, 0);
    EXPECT_TRUE(Progress::spendCoins(120));
    EXPECT_EQ(P::TotalCoins, 0);
    EXPECT_EQ(Progress::get(Key::TotalCoins), 0);
    EXPECT_EQ(P::CoinsSpent, 120);
    EXPECT_EQ(Progress::get(Key::CoinsSpent), 120);
}

TEST_F(ProgressTest, ListenersHearEachChangeOfTheirKeyUntilTheyStop) {
    int coins = 0, volume = 0;
    Progress::Listening onCoins = Progress::listen(Key::TotalCoins, [&] { ++coins; });
    {
        Progress::Listening onVolume = Progress::listen(Key::MusicVolume, [&] { ++volume; });
        Progress::earnCoins(10);
        EXPECT_FALSE(Progress::spendCoins(50)); // refused: nothing changed, nothing told
        EXPECT_TRUE(Progress::spendCoins(5));
        Progress::set(Key::MusicVolume, 40);
        // Two calls for three coin operations: the 10 earned and the 5 spent.
        EXPECT_EQ(coins, 2);
        EXPECT_EQ(volume, 1);
    }
    Progress::set(Key::MusicVolume, 50); // that listener is gone
    EXPECT_EQ(volume, 1);

    // A batch is told once it is in the store.
    Progress::Writes w;
    w.earnCoins(7).set(Key::Purchases, 1).setStars(3, 2);
    EXPECT_EQ(coins, 2);
    ASSERT_TRUE(Progress::apply(w));
    EXPECT_EQ(coins, 3);
    // 10 - 5 + 7 = 12: the batch adds to the balance the single calls left.
    EXPECT_EQ(Progress::get(Key::TotalCoins), 12);
    EXPECT_EQ(Progress::stars(3), 2);

    // A copied listener (a cloned component) listens to nothing of its own.
    Progress::Listening copy = onCoins;
    // The copy is still alive here. Had it taken over the registration, the next coin would bring
    // the count to 4.
    onCoins.disconnect();
    Progress::earnCoins(1);
    EXPECT_EQ(coins, 3);
}

TEST_F(ProgressTest, StarsOnlyRise) {
    Progress::raiseStars(4, 2);
    // A worse result is dropped, not stored.
    Progress::raiseStars(4, 1);
    EXPECT_EQ(Progress::stars(4), 2);
    Progress::raiseStars(4, 3);
    EXPECT_EQ(Progress::stars(4), 3);
    EXPECT_EQ(Prefs::GetInt("LevelStars4"), 3); // the spelling saved games and old stores hold
}

} // namespace
