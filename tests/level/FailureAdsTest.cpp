// Game over with the local advert networks: the video revive from the panel's button, the
// interstitial asked for by a fall, the counted ad breaks, and the stars a boss level gives after
// each kind of revive.

#include "../services/LevelAdvertsFixture.h"
#include "FailureFixture.h"

#include <string>
#include <vector>

namespace {

class FailureAds : public LevelAdverts<Failure> {
protected:
    explicit FailureAds(const std::string& networks = allFill) : LevelAdverts(networks) {}
    /// Closes the test advert as a player can: once its close button shows after a second.
    void closeAdvert() {
        ASSERT_NE(screen(), nullptr);
        playSeconds(1.1);
        screen()->close();
        play(2);
    }
    /// A fall after the checkpoint, with the fall's interstitial closed.
    void fall() {
        reachCheckpoint();
        act(4);
        if (screen()) closeAdvert();
        ASSERT_TRUE(gameOver->activeSelf());
    }
};

class FailureNoFill : public FailureAds {
protected:
    FailureNoFill() : FailureAds(network("AdMob", 0, 0) + ", " + network("ironSource", 0, 0) + ", " +
                                 network("Chartboost", 0, 0)) {}
};

TEST_F(FailureAds, AFallAsksForAnInterstitialAndThePanelComesWithIt) {
    launch(0);
    reachCheckpoint();
    Log::mark();
    act(4);
    EXPECT_TRUE(Log::containsSinceMark("ads: interstitial slot 3 from AdMob"));
    ASSERT_NE(screen(), nullptr);
    play(1); // AdMob runs the continuation as its advert opens
    EXPECT_TRUE(gameOver->activeSelf());
    EXPECT_TRUE(video->interactable) << "a rewarded video is loaded";
    EXPECT_TRUE(paid->interactable);
    // The countdown waits for the advert to go.
    playSeconds(3);
    EXPECT_EQ(countdown->text, "5");
    closeAdvert();
    play(100);
    EXPECT_TRUE(gameOverMenu->activeSelf());
}

TEST_F(FailureAds, TheVideoButtonRevivesOnceTheVideoIsWatchedToTheEnd) {
    launch(0);
    fall();
    ASSERT_TRUE(video->interactable);
    // Closed early: no revive, and the panel stays.
    Log::mark();
    level->StartRevive(1);
    EXPECT_TRUE(Log::containsSinceMark("ads"));
    ASSERT_NE(screen(), nullptr);
    closeAdvert(); // 1.1 s into the 2 s video
    play(2);
    EXPECT_EQ(level->Revive, 0);
    EXPECT_FALSE(hero->alive);
    EXPECT_TRUE(gameOver->activeSelf());
    EXPECT_FALSE(gameOverMenu->activeSelf()) << "the countdown stopped at the first press";

    playSeconds(0.2);
    ASSERT_TRUE(ads->GetRewardAvailable());
    Log::mark();
    level->StartRevive(1);
    playSeconds(2.2);
    EXPECT_TRUE(Log::containsSinceMark("VideoShown"));
    EXPECT_EQ(level->Revive, 1);
    EXPECT_TRUE(hero->alive);
    EXPECT_FALSE(gameOver->activeSelf());
    EXPECT_EQ(level->ReviveCost, 100) << "a video revive leaves the price";
    EXPECT_EQ(hero->gameObject()->transform().position(), level->Checkpoint->transform().position());
    closeAdvert();
    EXPECT_EQ(level->Revive, 1);
}

TEST_F(FailureAds, TheVideoButtonShowsOnlyWhenTheRewardedListCanPlayAVideo) {
    launch(0);
    fall();
    const std::pair<const char*, bool> cases[] = {
        {"1,5,2", true}, {"2", true}, {"", false}, {"3,4", false}, {"5", false}, {"AdMob,1", true}};
    for (const auto& [list, shown] : cases) {
        SCOPED_TRACE(list);
        AppDetails::RewardedNetworkPriority = list;
        level->showGameOverDetails();
        EXPECT_EQ(video->gameObject()->activeSelf(), shown);
        EXPECT_EQ(video->interactable, shown);
        EXPECT_EQ(ads->GetRewardAvailable(), shown);
    }
}

TEST_F(FailureNoFill, AdBreaksShowAnInterstitialEveryAdfrequencyCalls) {
    const std::vector<std::pair<int, std::vector<int>>> cases = {
        {2, {2, 4, 6}}, {3, {3, 6}}, {0, {}}, {-1, {1, 2, 3, 4, 5, 6}}};
    for (const auto& [frequency, shown] : cases) {
        SCOPED_TRACE(frequency);
        LevelManeger::RetryFrequency = 0;
        level->Adfrequency = frequency;
        std::vector<int> asked;
        for (int call = 1; call <= 6; ++call) {
            Log::mark();
            level->showAds();
            if (Log::containsSinceMark("ads: no network has an interstitial for slot 2")) asked.push_back(call);
        }
        EXPECT_EQ(asked, shown);
    }
    // Counted since the app started, not per level.
    LevelManeger::RetryFrequency = 0;
    level->Adfrequency = 3;
    level->showAds();
    launch(0);
    level->Map();
    level->showAds();
    Log::mark();
    level->showAds();
    EXPECT_TRUE(Log::containsSinceMark("ads: no network has an interstitial for slot 2"));
}

struct BossCase {
    const char* what;
    std::vector<int> revives; // 2 coins, 1 video through the button, 3 VideoRevive
    int stars;
};

TEST_F(FailureAds, ABossLevelsStarsCountPaidAndVideoRevivesButNotVideoRevive) {
    const std::vector<BossCase> cases = {
        {"one paid revive", {2}, 2},
        {"one video revive", {1}, 2},
        {"one VideoRevive press", {3}, 3},
        {"paid, then video", {2, 1}, 1},
    };
    level->Levels.resize(10);
    level->Levels[9] = level->Levels[0];
    level->StarTargetEnemy.resize(10, 2);
    level->StarTargetCoins.resize(10, 13);
    level->ObjectiveNumber.resize(10, 3);
    for (const BossCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerManeger::TotalCoins = 1000;
        Prefs::DeleteKey("LevelStars9");
        launch(9);
        for (int kind : c.revives) {
            fall();
            if (kind == 3) {
                level->VideoRevive();
                continue;
            }
            playSeconds(0.2);
            level->StartRevive(kind);
            if (kind == 1) {
                playSeconds(2.2);
                closeAdvert();
            }
            ASSERT_TRUE(hero->alive);
        }
        Initialization::ObjectiveComplete = true;
        act(3);
        if (screen()) closeAdvert();
        EXPECT_EQ(Prefs::GetInt("LevelStars9"), c.stars);
        level->Map();
        play(1);
    }
}

} // namespace
