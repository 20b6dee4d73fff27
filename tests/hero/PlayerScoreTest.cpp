// Lifetime statistics: counted, stored and reported to the game services.

#include "HeroFixture.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/services/GameServices.h"
#include "services/GPGSIds.h"

#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using P = PlayerManeger;

class PlayerScore : public HeroFixture {
protected:
    // Members are constructed before this body runs, so the registered pointer already refers to a
    // live object.
    PlayerScore() { GameServices::use(&services); }
    // The pointer is withdrawn here because the member is destroyed right after this body, before
    // the base class destructor runs.
    ~PlayerScore() override { GameServices::use(nullptr); }

    /// Ids reported by the calls since the last mark.
    std::vector<std::string> reportsSince(size_t mark) const {
        // The mark is an earlier size of recent(), used as an index. It stays valid only as long
        // as that list grows at its end. Ids keep the order in which they were reported.
        std::vector<std::string> ids;
        for (size_t i = mark; i < services.recent().size(); ++i)
            ids.push_back(services.recent()[i].id);
        return ids;
    }
    // Isolates the reports of a single update, so earlier calls in the same test do not show up in
    // the result.
    std::vector<std::string> call(int kind, int amount) {
        size_t mark = services.recent().size();
        P::UpdatePlayerScore(kind, amount);
        return reportsSince(mark);
    }

    LocalGameServices services;
};

using Ids = std::vector<std::string>;

TEST_F(PlayerScore, RescuesUnlockAtOneFiveAndSixteen) {
    for (int rescue = 1; rescue <= 16; ++rescue) {
        // Achievements are reported again on every rescue past their threshold, not just on the
        // one that reaches it: rescue 7 yields the first-animal and the five-animals ids.
        Ids reported = call(6, 999); // the amount is ignored
        Ids expected = {GPGSIds::achievement_rescue_first_animal};
        if (rescue >= 5) expected.push_back(GPGSIds::achievement_rescue_5_animals);
        if (rescue >= 16) expected.push_back(GPGSIds::achievement_rescue_15_animals);
        EXPECT_EQ(reported, expected) << "rescue " << rescue;
    }
    EXPECT_EQ(P::AnimalRescued, 16);
    EXPECT_EQ(Prefs::GetInt("AnimalRescued"), 16);
}

TEST_F(PlayerScore, SpendingReportsTheLifetimeTotal) {
    EXPECT_EQ(call(2, 60), (Ids{GPGSIds::leaderboard_coins_spent}));
    EXPECT_EQ(services.lastScore(GPGSIds::leaderboard_coins_spent), 60);
    // The second 60 brings the total to 120, past 100, so the achievement joins the leaderboard.
    // The leaderboard is sent 120, the running total, and not the 60 just spent.
    EXPECT_EQ(call(2, 60), (Ids{GPGSIds::leaderboard_coins_spent, GPGSIds::achievement_spend_100_coins}));
    EXPECT_EQ(services.lastScore(GPGSIds::leaderboard_coins_spent), 120);
    EXPECT_EQ(Prefs::GetInt("Coin_Spent"), 120);
}

TEST_F(PlayerScore, EachKindCountsItsOwnCounterAndKey) {
    // One update with its expected outcome. The counter points at the static itself, so it is read
    // after the call, and the same value must be stored under the key.
    struct Case {
        int kind, amount;
        int* counter;
        const char* key;
        int after;
        Ids reports;
    };
    // Counters start just below thresholds so each report list shows its order.
    P::EnemiesKilled = 4;
    // Adding 60 gives 1010. Each threshold is compared with the total, so 100, 500 and 1000 are
    // all reported, though only the last was newly crossed.
    P::CoinsCollected = 950;
    // Playing counts once per call whatever the amount, so 12 still gives 50. Kills behave alike:
    // 4 becomes 5 despite an amount of 77.
    P::TimesPlayed = 49;
    // The two score rows run in sequence: an amount of 0 leaves 300 but still reports it, then
    // 1020 makes 1320.
    P::TotalScore = 300;
    const std::vector<Case> cases = {
        {1,
         77,
         &P::EnemiesKilled,
         "Enemies_killed",
         5,
         {GPGSIds::achievement_kill_5_enemies, GPGSIds::leaderboard_total_enemies_killed}},
        {3,
         60,
         &P::CoinsCollected,
         "Coins_collected",
         1010,
         {GPGSIds::achievement_collect_100_coins, GPGSIds::achievement_collect_500_coins,
          GPGSIds::achievement_collect_1000_coins, GPGSIds::leaderboard_total_coins_collected}},
        {4, 0, &P::TotalScore, "Total_Score", 300, {GPGSIds::leaderboard_top_score}},
        {4, 1020, &P::TotalScore, "Total_Score", 1320, {GPGSIds::leaderboard_top_score}},
        {5,
         12,
         &P::TimesPlayed,
         "TimesPlayed",
         50,
         {GPGSIds::leaderboard_times_played, GPGSIds::achievement_played_50_times}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(call(c.kind, c.amount), c.reports);
        EXPECT_EQ(*c.counter, c.after);
        EXPECT_EQ(Prefs::GetInt(c.key), c.after);
    }
    EXPECT_EQ(services.lastScore(GPGSIds::leaderboard_top_score), 1320);
}

TEST_F(PlayerScore, UnknownKindChangesNothing) {
    // 0 and 7 are the direct neighbours of the handled kinds 1 to 6.
    for (int kind : {0, 7, -1}) {
        EXPECT_TRUE(call(kind, 500).empty());
    }
    EXPECT_EQ(P::CoinsSpent + P::CoinsCollected + P::TotalScore + P::EnemiesKilled, 0);
    // The key must not even be created; a stored zero would fail here.
    EXPECT_FALSE(Prefs::HasKey("Coin_Spent"));
    EXPECT_EQ(services.reportCount(), 0u);
}

TEST_F(PlayerScore, CountersSaturateInsteadOfWrapping) {
    // Only 5 short of the limit, so adding 1000 would overflow, which is undefined for a signed
    // int. The counter has to stop at the maximum, and the stored value with it.
    P::CoinsSpent = std::numeric_limits<int>::max() - 5;
    call(2, 1000);
    EXPECT_EQ(P::CoinsSpent, std::numeric_limits<int>::max());
    EXPECT_EQ(Prefs::GetInt("Coin_Spent"), std::numeric_limits<int>::max());
}

TEST_F(PlayerScore, CompletionCallbacksRunOnALaterDrain) {
    bool done = false;
    // The callback writes to a local by reference, so the queue has to be drained before this test
    // returns.
    services.reportAchievement("x", 100, [&](bool ok) { done = ok; });
    EXPECT_FALSE(done);
    MainThreadQueue::drain();
    EXPECT_TRUE(done);
    EXPECT_TRUE(services.isUnlocked("x"));
    services.reportAchievement("x", 20); // progress never goes back
    EXPECT_TRUE(services.isUnlocked("x"));
}

} // namespace
