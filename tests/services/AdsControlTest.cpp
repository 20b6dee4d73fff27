// Advert mediation over the local networks: which network serves by the priority lists, when each
// network runs the continuation, what happens after a close, reward availability, offerwall credits.

#include "ServicesFixture.h"
#include "economy/FreeLoader.h"
#include "services/LoadRetry.h"
#include "platform/ui/Text.h"
#include "shell/LevelScreen.h"

namespace {

class AdsControlTest : public ServicesFixture {
protected:
    explicit AdsControlTest(const std::string& networks = allFill) : ServicesFixture(networks) {}
};

// One row: which networks have adverts, the list, and who must serve.
struct PriorityCase {
    const char* what;
    double admob, ironSource, chartboost; // interstitial fill of each network
    const char* priority;
    const char* servedBy; // "" when nobody serves
    bool malformed;       // an error line names the list
};

// A fixture that the table test creates by hand, once per row, because TEST_F would give one set
// of networks to the whole test. The using lines make inherited members reachable from outside.
// gtest does not call SetUp on an object made this way, so the row's networks go in through the
// constructor.
struct PriorityRun : ServicesFixture {
    using ServicesFixture::ads;
    using ServicesFixture::screen;
    using ServicesFixture::services;
    explicit PriorityRun(const PriorityCase& c)
        : ServicesFixture(
              network("AdMob", c.admob, 0) + ", " +
              network("ironSource", c.ironSource, 0, R"("requiresInit": true, "appKey": "1a2b3c4d")") + ", " +
              network("Chartboost", c.chartboost, 0)) {}
    // testing::Test leaves TestBody pure virtual; without this empty body the struct could not be
    // instantiated.
    void TestBody() override {}
};

TEST(AdsPriority, InterstitialsComeFromTheFirstNetworkOfTheListThatHasOne) {
    // Read from the rows, 1 stands for AdMob, 2 for ironSource and 5 for Chartboost. 3 and 4 are
    // well-formed numbers with no network behind them, so they serve nobody and yet log no error.
    // With "2,five,5" and fill at Chartboost alone, 2 has no advert, the word is skipped and 5
    // serves.
    const PriorityCase cases[] = {
        {"AdMob first by default", 1, 1, 1, "1,5,2", "AdMob", false},
        {"no AdMob advert: Chartboost next", 0, 1, 1, "1,5,2", "Chartboost", false},
        {"only ironSource has one", 0, 1, 0, "1,5,2", "ironSource", false},
        {"2 before 1: ironSource asked first", 1, 1, 1, "2,1", "ironSource", false},
        {"numbers naming no network", 1, 1, 1, "3,4", "", false},
        {"spaces around numbers", 0, 0, 1, " 1 , 5 ", "Chartboost", false},
        {"a doubled comma is skipped", 0, 1, 1, "1,,5", "Chartboost", true},
        {"an empty list", 1, 1, 1, "", "", true},
        {"a network's name is skipped, the numbers after it kept", 1, 1, 1, "AdMob,1,5", "AdMob", true},
        {"a word in the middle", 0, 0, 1, "2,five,5", "Chartboost", true},
    };
    for (const PriorityCase& c : cases) {
        SCOPED_TRACE(c.what);
        PriorityRun run(c);
        run.services();
        // The list is set after services() has run and still decides who serves, so it takes
        // effect at the time of the show and not at start.
        AppDetails::InterstitialAdNetworkPriority = c.priority;
        int ran = 0;
        Log::mark();
        run.ads->ShowInterstitialAd2([&] { ++ran; });
        TestAdvertScreen* screen = run.screen();
        if (std::string(c.servedBy).empty()) {
            EXPECT_EQ(screen, nullptr);
            EXPECT_EQ(ran, 1) << "no network served: the continuation runs at once";
        } else {
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->network, c.servedBy);
        }
        EXPECT_EQ(Log::containsSinceMark("is not a decimal integer; skipped"), c.malformed);
    }
}

TEST(AdsPriority, BadEntriesAreSkippedAndTheRestKept) {
    Log::setEcho(false);
    EXPECT_EQ(AdsControl::parsePriority("1,5,2", "X"), (std::vector<int>{1, 5, 2}));
    EXPECT_EQ(AdsControl::parsePriority(" 2 ,1", "X"), (std::vector<int>{2, 1}));
    Log::mark();
    EXPECT_EQ(AdsControl::parsePriority("5,,2", "RewardedNetworkPriority"), (std::vector<int>{5, 2}));
    EXPECT_TRUE(Log::containsSinceMark(
        "ads: AppDetails.RewardedNetworkPriority \"5,,2\": entry 2 \"\" is not a decimal integer; skipped"));
    EXPECT_EQ(AdsControl::parsePriority("AdMob,1,5", "X"), (std::vector<int>{1, 5}));
    // Parsing is strict: "0x5" is dropped whole and not read as 0, and 99999999999 on the next
    // line, too large for an int, is dropped and not cut down to fit.
    EXPECT_EQ(AdsControl::parsePriority("1,0x5,2", "X"), (std::vector<int>{1, 2}));
    EXPECT_EQ(AdsControl::parsePriority("99999999999,5", "X"), (std::vector<int>{5}));
    EXPECT_EQ(AdsControl::parsePriority("1,5,", "X"), (std::vector<int>{1, 5}));
    EXPECT_EQ(AdsControl::parsePriority("Chartboost", "X"), (std::vector<int>{}));
    Log::setEcho(true);
}

TEST_F(AdsControlTest, AdMobRunsTheContinuationAsTheAdvertOpens) {
    services();
    int ran = 0;
    ads->ShowInterstitialAd2([&] { ++ran; });
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(ran, 0) << "the opening notice comes through the main-thread queue, not inside the call";
    frame();
    EXPECT_EQ(ran, 1);
    EXPECT_NE(screen(), nullptr) << "the game goes on while the advert is still on screen";
    EXPECT_EQ(screen()->network, "AdMob");

    // Closing replaces slot 2's handle with a fresh one that loads again; the continuation does not run
    // again.
    AdHandle before = ads->interstitial2;
    seconds(1.1);
    tapClose();
    EXPECT_EQ(screen(), nullptr);
    EXPECT_NE(ads->interstitial2, before);
    // A handle of 0 would also differ from the old one, so the inequality alone would not prove
    // that a new advert was requested.
    EXPECT_NE(ads->interstitial2, 0u);
    EXPECT_TRUE(AdNetworks::get("AdMob").isLoaded(ads->interstitial2));
    EXPECT_EQ(ran, 1);
}

TEST_F(AdsControlTest, SlotDigitsPickTheAdMobSlot) {
    services();
    AdNetwork& admob = AdNetworks::get("AdMob");
    // Slot 3 is used by ShowInterstitialAd3 only; the others stay loaded.
    ads->ShowInterstitialAd3([] {});
    EXPECT_FALSE(admob.isLoaded(ads->interstitial3));
    EXPECT_TRUE(admob.isLoaded(ads->interstitial1));
    EXPECT_TRUE(admob.isLoaded(ads->interstitial2));
}

// With no fill at the other two networks, requests fall through the default lists to Chartboost,
// without changing the priorities.
class ChartboostOnly : public AdsControlTest {
protected:
    ChartboostOnly()
        : AdsControlTest(network("AdMob", 0, 0) + ", " +
                         network("ironSource", 0, 0, R"("requiresInit": true)") + ", " +
                         network("Chartboost", 1, 1)) {}
};

TEST_F(ChartboostOnly, ChartboostInterstitialRunsTheContinuationWhenClosed) {
    services();
    ASSERT_TRUE(chartboost->canShowChartBoostInterstitial);
    int ran = 0;
    ads->ShowInterstitialAd2([&] { ++ran; });
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->network, "Chartboost");
    frames(3);
    EXPECT_EQ(ran, 0) << "Chartboost's continuation waits for the close";
    seconds(1.1);
    tapClose();
    EXPECT_EQ(ran, 1);
    frames(2);
    EXPECT_TRUE(chartboost->hasInterstitial()) << "a new interstitial is cached after the close";
}

TEST_F(ChartboostOnly, OnlyChartboostRewardedIsNotReportedAvailableButServes) {
    services();
    // A caller that asks GetRewardAvailable first gets false here, although ShowRewardVideoAd goes
    // down its list as far as Chartboost and serves.
    EXPECT_FALSE(ads->GetRewardAvailable()) << "Chartboost is not consulted";
    int rewarded = 0, closed = 0;
    ads->ShowRewardVideoAd([&] { ++rewarded; }, [&] { ++closed; });
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->network, "Chartboost");
    seconds(2.2);
    EXPECT_EQ(rewarded, 1);
    tapClose();
    EXPECT_EQ(closed, 0) << "only AdMob runs the close continuation";
}

TEST_F(AdsControlTest, IronSourceInterstitialRequestsTheNextBeforeTheContinuation) {
    services();
    AppDetails::InterstitialAdNetworkPriority = "2";
    int ran = 0;
    bool loadingWhenRun = false;
    LocalAdNetwork& net = AdNetworks::local("ironSource");
    ads->ShowInterstitialAd1([&] {
        ++ran;
        // The count is taken inside the continuation because the order is the point: one load from
        // the start and a second already requested when the continuation runs. Read after the
        // close, 2 would say nothing about which came first.
        loadingWhenRun = net.loadsStarted(AdFormat::Interstitial) == 2;
    });
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->network, "ironSource");
    frames(2);
    EXPECT_EQ(ran, 0);
    seconds(1.1);
    tapClose();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(loadingWhenRun);
}

TEST_F(AdsControlTest, RewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    services();
    ASSERT_TRUE(ads->GetRewardAvailable());
    // AdMob: the reward on the last second of the video, the close continuation after the close.
    int rewarded = 0, closed = 0;
    ads->ShowRewardVideoAd([&] { ++rewarded; }, [&] { ++closed; });
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->kind, "Rewarded video");
    // 1.5 s is short of the end of the video, and 0.7 s more makes 2.2 s, past it. The reward
    // comes while the advert is still open; the close continuation waits for tapClose.
    seconds(1.5);
    EXPECT_EQ(rewarded, 0);
    seconds(0.7);
    EXPECT_EQ(rewarded, 1);
    tapClose();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(AdNetworks::get("AdMob").isLoaded(ads->rewardBasedVideo))
        << "a new video is requested after the close";

    // Closed early: no reward, only the close.
    rewarded = closed = 0;
    ads->ShowRewardVideoAd([&] { ++rewarded; }, [&] { ++closed; });
    seconds(1);
    tapClose();
    // The extra frames give a late reward notice time to arrive, so the 0 below is not merely an
    // early reading.
    frames(3);
    EXPECT_EQ(rewarded, 0);
    EXPECT_EQ(closed, 1);

    // ironSource: the reward only, never the close continuation.
    AppDetails::RewardedNetworkPriority = "2";
    rewarded = closed = 0;
    ads->ShowRewardVideoAd([&] { ++rewarded; }, [&] { ++closed; });
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->network, "ironSource");
    seconds(2.2);
    tapClose();
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(closed, 0);
}

TEST_F(AdsControlTest, NoRewardedVideoLogsAndRunsNothing) {
    services();
    // Both callbacks raise one counter, so 0 proves that neither ran. That differs from
    // interstitials, whose continuation runs even when nobody serves.
    AppDetails::RewardedNetworkPriority = "3,4";
    int ran = 0;
    Log::mark();
    ads->ShowRewardVideoAd([&] { ++ran; }, [&] { ++ran; });
    frames(3);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(Log::containsSinceMark("Error not available"));
}

TEST_F(AdsControlTest, AnAdvertOnScreenPassesTheRequestOnSoTheContinuationStillRuns) {
    services();
    int first = 0, second = 0;
    ads->ShowInterstitialAd1([&] { ++first; });
    ASSERT_NE(screen(), nullptr);
    // AdMob's slot 2 is loaded but cannot show over slot 1's advert; the next networks cannot either.
    ads->ShowInterstitialAd2([&] { ++second; });
    // Two frames deliver slot 1's opening notice and whatever the refused request queued. Each
    // continuation must run exactly once: a request passed from network to network must not run it
    // per refusal.
    frames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

class Offerwall : public AdsControlTest {};

TEST_F(Offerwall, CreditsBecomeCoinsWithAndWithoutTheMap) {
    for (bool withMap : {false, true}) {
        SCOPED_TRACE(withMap ? "with the map" : "without the map");
        PlayerManeger::TotalCoins = 100;
        GameObject* sdk = services();
        Text* label = nullptr;
        GameObject* map = nullptr;
        // Without a map there is no label to refresh, and the credit must still reach the balance
        // and the store; with one, CoinText must show the new balance too.
        if (withMap) {
            map = engine->createObject("LevelMap");
            GameObject* coins = engine->createObject("CoinText");
            label = coins->addComponent<Text>();
            auto* screenComponent = map->addComponent<LevelScreen>();
            screenComponent->CoinText = coins;
            LevelScreen::instance = screenComponent;
        }
        iron->ShowIronSourceOfferwall();
        ASSERT_NE(screen(), nullptr);
        EXPECT_EQ(screen()->kind, "Offerwall");
        tapAdvert("Offer0");
        // The tap has completed offer 0, so this second completion must add nothing: 100 + 50
        // gives 150, not 200.
        screen()->completeOffer(0); // an offer counts once
        tapClose();
        EXPECT_EQ(PlayerManeger::TotalCoins, 150);
        EXPECT_EQ(Prefs::GetInt("Total_Coins"), 150);
        if (label) {
            EXPECT_EQ(label->text, "150");
        }
        // Asking again finds nothing new.
        iron->GetOfferwallCredits();
        frames(2);
        EXPECT_EQ(PlayerManeger::TotalCoins, 150);
        // Both passes share one engine, so this pass's objects and the static instance are removed
        // before services() builds the next set.
        engine->destroyImmediate(sdk);
        if (map) engine->destroyImmediate(map);
        LevelScreen::instance.reset();
    }
}

TEST_F(Offerwall, CreditReportsThatAreNotWholeNumbersAddNothing) {
    services();
    PlayerManeger::TotalCoins = 10;
    // Reports go through notify, which a derived class can call, so the test can send any text as
    // a credit count.
    struct Fake : LocalAdNetwork {
        using LocalAdNetwork::LocalAdNetwork;
        void report(const std::string& credits) {
            AdNotice n;
            n.event = AdEvent::OfferwallCredits;
            n.format = AdFormat::Offerwall;
            n.data["credits"] = credits;
            notify(n);
        }
    };
    // A network of our own under ironSource's name, so its reports reach the manager.
    LocalAdSettings s;
    s.name = "ironSource";
    Fake fake(s);
    // The order matters: the old manager goes while its own network is still in place, the fake
    // takes over the name, and the new manager is created last so that it attaches to the fake.
    engine->destroyImmediate(iron->gameObject());
    AdNetworks::use("ironSource", &fake);
    GameObject* again = engine->createObject("IronSource");
    again->addComponent<IronSourceManager>();
    frames(1);
    Log::mark();
    // None of the five may add coins, and none may stop the good report after them: 10 + 50 = 60.
    // 99999999999 is made of digits but exceeds an int.
    for (const char* bad : {"abc", "-5", "", "12x", "99999999999"})
        fake.report(bad);
    fake.report("50");
    frames(2);
    EXPECT_EQ(PlayerManeger::TotalCoins, 60);
    EXPECT_TRUE(
        Log::containsSinceMark("\"credits\" = \"abc\" is not a whole number of 0 or more; no coins added"));
    // The fake is a local variable, so the manager that listens to it and the entry under its name
    // must both go before the test returns.
    engine->destroyImmediate(again);
    AdNetworks::use("ironSource", nullptr);
}

TEST_F(AdsControlTest, ASecondCopyRemovesItsOwnObject) {
    services();
    GameObject* other = engine->createObject("SdkManeger (2)");
    other->addComponent<AdsControl>();
    // The copy is inactive as soon as addComponent returns, but the object itself is checked as
    // gone after a frame has run.
    EXPECT_FALSE(other->activeSelf());
    frames(1);
    EXPECT_EQ(engine->find("SdkManeger (2)"), nullptr);
    EXPECT_EQ(AdsControl::Instance(), ads);
}

TEST(AdsRetry, WaitsDoubleUpToAMinuteAndASuccessStartsAgain) {
    LoadRetry retry;
    std::vector<double> waits;
    // The time is passed in as an argument, so the test does not wait. The delay doubles from 2 s;
    // the sixth would be 64 and is held at 60.
    for (int i = 0; i < 8; ++i)
        waits.push_back(retry.failed(7, 0));
    EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 60, 60, 60}));
    retry.loaded(7);
    // The success cleared the count, so the failure at 100 s waits 2 s again and falls due at 102,
    // not at 101.9. Asking at 102 takes it off the list.
    EXPECT_EQ(retry.failed(7, 100), 2);
    EXPECT_TRUE(retry.due(101.9).empty());
    EXPECT_EQ(retry.due(102), (std::vector<AdHandle>{7}));
    EXPECT_TRUE(retry.due(500).empty()) << "one load per failure";
    retry.failed(8, 0);
    retry.forget(8);
    EXPECT_TRUE(retry.due(500).empty()) << "a replaced advert is not asked for";
}

TEST_F(AdsControlTest, AFailedAdMobLoadIsLoggedAndAskedAgainLaterAndLater) {
    configure(network("AdMob", 0, 0) + ", " + network("ironSource", 0, 0) + ", " +
              network("Chartboost", 0, 0));
    Log::mark();
    services(false, false);
    EXPECT_TRUE(Log::containsSinceMark("HandleFailedToReceiveAd event received with message: No fill"));
    EXPECT_TRUE(
        Log::containsSinceMark("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
    EXPECT_TRUE(Log::containsSinceMark("ads: AdMob slot 1 asked again in 2 s"));
    LocalAdNetwork& admob = AdNetworks::local("AdMob");
    // Loads are asked at 0 s, then 2, 6 and 14 s after start: waits of 2, 4 and 8 s.
    struct Step {
        double until;
        int loads;
    } steps[] = {{1.8, 3}, {2.3, 6}, {5.8, 6}, {6.3, 9}, {13.8, 9}, {14.3, 12}};
    double now = 0.05;
    // Each due time is bracketed by a check shortly before and one shortly after. Each round adds
    // 3 interstitial loads, one per slot: 3 at start, 6 after 2 s, 9 after 6 s, 12 after 14 s.
    for (Step step : steps) {
        seconds(step.until - now);
        now = step.until;
        EXPECT_EQ(admob.loadsStarted(AdFormat::Interstitial), step.loads) << "at " << now << " s";
    }
    EXPECT_EQ(admob.loadsStarted(AdFormat::Rewarded), 4);
    EXPECT_FALSE(admob.isLoaded(ads->interstitial1));
    EXPECT_FALSE(ads->GetRewardAvailable());
}

TEST_F(AdsControlTest, NoFillAtStartStillGivesARewardedVideoLater) {
    const std::string quick = R"("interstitial": {"fillRate": 0, "loadSeconds": 0}, "closeAfterSeconds": 1, "videoSeconds": 2)";
    configure(cat(R"("AdMob": {"rewarded": {"fillRate": 1, "loadSeconds": 0, "failLoads": 1}, )", quick, "}, ",
                  R"("ironSource": {"rewarded": {"fillRate": 1, "loadSeconds": 0, "failLoads": 2}, "requiresInit": true, )",
                  R"("appKey": "1a2b3c4d", )", quick, "}, ", network("Chartboost", 0, 0)));
    services();
    EXPECT_FALSE(ads->GetRewardAvailable());
    // AdMob fails once and fills on the retry at 2 s, while ironSource fails again there. Its next
    // wait is 4 s, so 2.2 + 4 = 6.2 s is just past its third load at 6 s.
    seconds(2.2);
    EXPECT_TRUE(AdNetworks::get("AdMob").isLoaded(ads->rewardBasedVideo)) << "AdMob's second load fills";
    EXPECT_FALSE(iron->isIronSoureRewardAvailable());
    seconds(4);
    EXPECT_TRUE(iron->isIronSoureRewardAvailable()) << "ironSource's third load, 2 + 4 s after the first";
    EXPECT_TRUE(ads->GetRewardAvailable());
}

TEST_F(AdsControlTest, ALinkButtonOpensItsConfiguredAddress) {
    services();
    Log::mark();
    ads->RateMyGame();
    ads->ShowFB();
    EXPECT_TRUE(Log::containsSinceMark("open url market://details?id=com.example.game"));
    EXPECT_TRUE(Log::containsSinceMark("open url https://social.example/canopy"));
}

} // namespace

namespace {

// The pointers refer to objects owned by the engine and are good for as long as that engine keeps
// them.
struct FreeCoinsPanel {
    GameObject* panel;
    FreeLoader* loader;
    Text *invites1, *invites2;
    GameObject* popup;
};

FreeCoinsPanel freeCoinsPanel(Engine& engine) {
    FreeCoinsPanel p;
    p.panel = engine.createObject("FreeCoins");
    p.loader = p.panel->addComponent<FreeLoader>();
    p.popup = engine.createObject("PurchaseResultFreeLoader");
    // Hidden at first so that a test can tell whether handleFreeCoins brought it up. The
    // references below are set by hand because no scene is loaded to fill them.
    p.popup->setActive(false);
    p.invites1 = engine.createObject("Invites1")->addComponent<Text>();
    p.invites2 = engine.createObject("Invites2")->addComponent<Text>();
    p.loader->Invites1 = p.invites1;
    p.loader->Invites2 = p.invites2;
    p.loader->PurchaseResultFreeLoader = p.popup;
    return p;
}

TEST_F(Offerwall, TheFreeCoinsButtonOpensTheOfferwallAndTheCloseButtonHidesThePanel) {
    services();
    FreeCoinsPanel p = freeCoinsPanel(*engine);
    EXPECT_EQ(FreeLoader::Instance.get(), p.loader);
    p.loader->handleFreeCoins(3);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->kind, "Offerwall");
    EXPECT_FALSE(p.popup->activeSelf());
    tapClose();
    // The popup is turned on by hand; it was still hidden after item 3, and hiding it again would
    // otherwise prove nothing.
    p.popup->setActive(true);
    p.loader->handleFreeCoins(4);
    EXPECT_FALSE(p.panel->activeSelf());
    EXPECT_FALSE(p.popup->activeSelf());
}

// Interstitials and rewarded videos fill at every network, so what the button reports comes from
// the missing offerwall alone.
class NoOfferwall : public AdsControlTest {
protected:
    NoOfferwall()
        : AdsControlTest(
              network("AdMob", 1, 1) + ", " +
              network("ironSource", 1, 1,
                      R"("requiresInit": true, "appKey": "1a2b3c4d", "offerwall": {"available": false})") +
              ", " + network("Chartboost", 1, 1)) {}
};

TEST_F(NoOfferwall, TheFreeCoinsButtonSaysTryAgainLater) {
    services();
    FreeCoinsPanel p = freeCoinsPanel(*engine);
    p.loader->handleFreeCoins(3);
    frames(2);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(p.popup->activeSelf());
    EXPECT_EQ(p.invites1->text, "Offerwall Not Available.");
    EXPECT_EQ(p.invites2->text, "Please Try Again Later.");
}

} // namespace
