// Adverts in level play, with the level controller's own fixture: a completed level opens its
// panel when the AdMob interstitial opens, with the advert still on screen; a rewarded video
// watched to the end revives the hero, one closed early gives nothing.

#include "LevelAdvertsFixture.h"

namespace {

class LevelAds : public LevelAdverts<LevelFixture> {
protected:
    void close() {
        TestAdvertScreen* s = screen();
        ASSERT_NE(s, nullptr);
        s->close();
        play(2);
    }
};

TEST_F(LevelAds, ALevelCompletedOpensItsPanelAsTheInterstitialOpens) {
    launch(0);
    Initialization::ObjectiveComplete = true;
    act(3);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->network, "AdMob");
    EXPECT_FALSE(levelComplete->activeSelf()) << "the panel waits for the advert to open";
    play(1);
    EXPECT_TRUE(levelComplete->activeSelf());
    EXPECT_NE(screen(), nullptr) << "the advert is still on screen";
    EXPECT_EQ(Prefs::GetInt("Unlocked_Level"), 1);
    playSeconds(1.1);
    close();
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(levelComplete->activeSelf());
}

TEST_F(LevelAds, AVideoReviveWatchedToTheEndRevivesAndOneClosedEarlyGivesNothing) {
    launch(0);
    level->Checkpoint = inLevel("Section1/Checkpoint"); // reached before the fall
    ASSERT_TRUE(level->Checkpoint);
    ASSERT_TRUE(ads->GetRewardAvailable());
    // What the game-over panel's video button asks for: the reward marks the revive as due.
    auto ask = [&] {
        LevelManeger* lm = level;
        ads->ShowRewardVideoAd([lm] { lm->Revieved = true; }, [] {});
    };
    ask();
    ASSERT_NE(screen(), nullptr);
    playSeconds(1);
    close();
    play(2);
    EXPECT_EQ(level->Revive, 0) << "closed early: no revive";

    playSeconds(0.2);
    ASSERT_TRUE(ads->GetRewardAvailable()) << "the next video loaded after the close";
    ask();
    playSeconds(2.2);
    EXPECT_EQ(level->Revive, 1) << "watched to the end: revived while the video's screen is still up";
    close();
    EXPECT_EQ(level->Revive, 1);
}

} // namespace
