// After the no-ads purchase no interstitial is shown, in that run and the next; rewarded videos,
// which the player asks for, stay.

#include "ServicesFixture.h"

namespace {

class StoreNoAdsTest : public ServicesFixture {
protected:
    ~StoreNoAdsTest() override { AdsControl::NoADS = false; }
};

} // namespace

TEST_F(StoreNoAdsTest, InterstitialsStopAfterTheNoAdsPurchaseAcrossRuns) {
    AdsControl::NoADS = false;
    Prefs::SetInt("NO_ADS", 1); // bought in an earlier run
    services();
    EXPECT_TRUE(AdsControl::NoADS);
    int ran = 0;
    ads->ShowInterstitialAd2([&] { ++ran; });
    EXPECT_EQ(ran, 1) << "the game goes straight on";
    frames(2);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(ran, 1);

    EXPECT_TRUE(ads->GetRewardAvailable());
    bool rewarded = false;
    ads->ShowRewardVideoAd([&] { rewarded = true; }, [] {});
    frames(2);
    ASSERT_NE(screen(), nullptr) << "a rewarded video still plays";
    EXPECT_EQ(screen()->kind, "Rewarded video");
}

TEST_F(StoreNoAdsTest, WithoutThePurchaseInterstitialsShow) {
    AdsControl::NoADS = false;
    services();
    EXPECT_FALSE(AdsControl::NoADS);
    int ran = 0;
    ads->ShowInterstitialAd2([&] { ++ran; });
    frames(2);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->kind, "Interstitial");
}
