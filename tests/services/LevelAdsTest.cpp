// Adverts in level play, with the level controller's own fixture: a completed level opens its
// panel when the AdMob interstitial opens, with the advert still on screen; a rewarded video
// watched to the end revives the hero, one closed early gives nothing.

#include "../level/LevelFixture.h"
#include "ServicesFixture.h"

namespace {

class LevelAds : public LevelFixture {
protected:
    LevelAds() {
        EXPECT_TRUE(ServicesConfig::loadText(servicesConfig(allFill), "services-test.json"));
        AdNetworks::resetLocal();
        AppDetails::resetToDefaults();
        CONSTANTS::AdmobInterstitialId_Android1 = "ca-app-pub-0000000000000000/0000000001";
        CONSTANTS::AdmobInterstitialId_Android2 = "ca-app-pub-0000000000000000/0000000002";
        CONSTANTS::AdmobInterstitialId_Android3 = "ca-app-pub-0000000000000000/0000000003";
        CONSTANTS::AdmobRewardVideoId_Android = "ca-app-pub-0000000000000000/0000000004";
        GameObject* sdk = engine->find("SdkManeger");
        ads = sdk->addComponent<AdsControl>();
        sdk->addComponent<IronSourceManager>();
        sdk->addComponent<ChartboostManager>();
        play(3);
    }
    ~LevelAds() override {
        engine.reset();
        MainThreadQueue::clear();
        AdNetworks::resetLocal();
        ServicesConfig::clear();
    }

    void play(int n) {
        for (int i = 0; i < n; ++i) {
            AdNetworks::advance(frame);
            engine->runFrame(frame);
        }
    }
    void playSeconds(double s) { play(int(s / frame + 0.5)); }
    TestAdvertScreen* screen() const {
        GameObject* g = engine->find("TestAdvert");
        return g ? g->getComponent<TestAdvertScreen>() : nullptr;
    }
    void close() {
        TestAdvertScreen* s = screen();
        ASSERT_NE(s, nullptr);
        s->close();
        play(2);
    }

    AdsControl* ads = nullptr;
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
