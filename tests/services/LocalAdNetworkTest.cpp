// The local advert networks: load times, fill rates and simulated failures, notices only through
// the main-thread queue, the test advert's countdown and close button, automatic reloading, the
// offerwall's credits, and the settings read from the services configuration.

#include "ServicesFixture.h"

#include <vector>

namespace {

// Records what the "Test" network tells its listener, so a test can configure the network, move
// its clock and compare the notices. advance() changes the load state at once, while the notices
// vector fills when the main-thread queue is drained, by drain() or by the base fixture's frame().
class LocalAdNetworkTest : public ServicesFixture {
protected:
    LocalAdNetworkTest() {
        listener = net().addListener([this](const AdNotice& n) { notices.push_back(n); });
    }
    // The listener captures this, so it is removed while the notices vector still exists. The
    // lookup can return null, and then there is nothing to unregister from.
    ~LocalAdNetworkTest() override {
        if (LocalAdNetwork* n = AdNetworks::findLocal("Test")) n->removeListener(listener);
    }

    LocalAdNetwork& net() { return AdNetworks::local("Test"); }
    // Registers after configuring and clearing, so notices holds just what the new settings lead
    // to. The exact counts in the tests depend on one registration delivering each notice.
    void use(const std::string& settings) {
        configure(network("Test", 1, 1, settings));
        notices.clear();
        listener = net().addListener([this](const AdNotice& n) { notices.push_back(n); });
    }
    std::vector<AdEvent> events() const {
        std::vector<AdEvent> out;
        for (const AdNotice& n : notices)
            out.push_back(n.event);
        return out;
    }

    std::vector<AdNotice> notices;
    int listener = 0;
};

TEST_F(LocalAdNetworkTest, LoadsTakeTheirTimeAndNoticesComeThroughTheQueue) {
    use(R"("interstitial": {"fillRate": 1, "loadSeconds": 1.5})");
    AdHandle h = net().create(AdFormat::Interstitial, "unit-1");
    net().load(h);
    // 1.4 s is short of the 1.5 s load time; the next 0.2 s brings the clock to 1.6 and completes
    // the load.
    net().advance(1.4);
    EXPECT_FALSE(net().isLoaded(h));
    net().advance(0.2);
    EXPECT_TRUE(net().isLoaded(h));
    EXPECT_TRUE(notices.empty()) << "nothing is told inside the call";
    MainThreadQueue::drain();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].event, AdEvent::Loaded);
    EXPECT_EQ(notices[0].unit, "unit-1");
    EXPECT_EQ(notices[0].handle, h);

    // Paused, the clock stands still.
    AdHandle other = net().create(AdFormat::Interstitial, "unit-2");
    net().load(other);
    net().setPaused(true);
    net().advance(5);
    EXPECT_FALSE(net().isLoaded(other));
    net().setPaused(false);
    // Exactly the full load time: the 5 paused seconds added nothing, and reaching the limit is
    // enough.
    net().advance(1.5);
    EXPECT_TRUE(net().isLoaded(other));
}

TEST_F(LocalAdNetworkTest, FillRatesAndSimulatedFailures) {
    struct Case {
        const char* settings;
        std::vector<bool> loaded; // outcome of consecutive loads
        const char* message;      // of the first failure
    };
    // failLoads wins over a full fill rate for the first two loads, then the rate applies: false,
    // false, true, true. Each row starts with a failure, which the check on notices[0] needs.
    const Case cases[] = {
        {R"("interstitial": {"fillRate": 0})", {false, false, false}, "No fill"},
        {R"("interstitial": {"fillRate": 1, "failLoads": 2})",
         {false, false, true, true},
         "Network error (simulated)"},
        {R"("interstitial": {"fillRate": 1}, "requiresInit": true)",
         {false},
         "interstitial is not initialised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        use(c.settings);
        AdHandle h = net().create(AdFormat::Interstitial, "unit");
        std::vector<bool> got;
        for (size_t i = 0; i < c.loaded.size(); ++i) {
            net().load(h);
            net().advance(2);
            got.push_back(net().isLoaded(h));
            // An advert that loaded is shown and closed to use it up. Otherwise the fourth load of
            // the failLoads row would find the third one's advert still there, and its true would
            // prove nothing.
            if (got.back()) {
                ASSERT_TRUE(net().show(h));
                net().screenClosed(net().showingSerial());
            }
        }
        EXPECT_EQ(got, c.loaded);
        MainThreadQueue::drain();
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices[0].event, AdEvent::LoadFailed);
        EXPECT_EQ(notices[0].message, c.message);
    }
}

TEST_F(LocalAdNetworkTest, TheSameSeedFillsTheSameWay) {
    auto run = [&] {
        use(R"("interstitial": {"fillRate": 0.5}, "seed": 4)");
        AdHandle h = net().create(AdFormat::Interstitial, "unit");
        std::vector<bool> got;
        for (int i = 0; i < 16; ++i) {
            net().load(h);
            net().advance(2);
            got.push_back(net().isLoaded(h));
            // Two steps joined by a comma under one if: the filled advert goes and an empty handle
            // takes its place, so isLoaded() after the next load reports that load alone.
            if (got.back()) net().destroy(h), h = net().create(AdFormat::Interstitial, "unit");
        }
        return got;
    };
    std::vector<bool> first = run();
    EXPECT_EQ(run(), first);
    // Guards the comparison above: a network that filled all 16 loads, or none, would also match
    // itself.
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), false), 0);
}

TEST_F(LocalAdNetworkTest, InterstitialKeepsItsCloseButtonHiddenUntilTheCountdownEnds) {
    use("");
    AdHandle h = net().create(AdFormat::Interstitial, "unit");
    net().load(h);
    frame();
    ASSERT_TRUE(net().show(h));
    TestAdvertScreen* s = screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->network, "Test");
    s->close(); // too early: ignored
    frame();
    EXPECT_NE(screen(), nullptr);
    // Enough to pass the interstitial's countdown, after which closing works; the rewarded test
    // allows 2.2 s.
    seconds(1.1);
    EXPECT_TRUE(screen()->finished);
    tapClose();
    EXPECT_EQ(screen(), nullptr);
    // A single Closed shows that the early close() sent no notice of its own.
    EXPECT_EQ(events(), (std::vector<AdEvent>{AdEvent::Loaded, AdEvent::Opened, AdEvent::Closed}));
    EXPECT_FALSE(net().isLoaded(h)) << "a shown advert is used up";
}

TEST_F(LocalAdNetworkTest, AutoReloadLoadsTheNextAfterAClose) {
    use(R"("autoReload": true)");
    AdHandle h = net().create(AdFormat::Rewarded, "unit");
    net().load(h);
    frame();
    ASSERT_TRUE(net().show(h));
    seconds(2.2);
    tapClose();
    frame();
    EXPECT_TRUE(net().isLoaded(h));
    EXPECT_EQ(net().loadsStarted(AdFormat::Rewarded), 2);
    // Rewarded comes before Closed: the reward is due when the video has been watched to the end,
    // not when its screen goes.
    EXPECT_EQ(events(), (std::vector<AdEvent>{AdEvent::Loaded, AdEvent::Opened, AdEvent::Started,
                                              AdEvent::Rewarded, AdEvent::Closed, AdEvent::Loaded}));
}

TEST_F(LocalAdNetworkTest, OneAdvertOnScreenAtATimeAndNothingShowsUnloaded) {
    use("");
    AdHandle a = net().create(AdFormat::Interstitial, "a"), b = net().create(AdFormat::Interstitial, "b");
    EXPECT_FALSE(net().show(a));
    net().load(a);
    net().load(b);
    frame();
    EXPECT_TRUE(net().show(a));
    EXPECT_FALSE(net().show(b));
    frame();
    ASSERT_GE(notices.size(), 2u);
    // show(a) failed before either load began, so its notice is first in the queue.
    EXPECT_EQ(notices[0].event, AdEvent::ShowFailed);
    EXPECT_EQ(notices[0].message, "no advert loaded");
    EXPECT_TRUE(net().isLoaded(b)) << "a refused advert stays loaded";
    net().destroy(a); // destroyed on screen: the screen goes, with no notice
    frames(2);
    EXPECT_EQ(screen(), nullptr);
}

TEST_F(LocalAdNetworkTest, OfferwallCreditsAreReportedOnceWhenEarned) {
    use(R"("offerwall": {"available": true, "offers": [{"title": "A", "credits": 50}, {"title": "B", "credits": 5}]})");
    net().requestOfferwallCredits();
    MainThreadQueue::drain();
    EXPECT_TRUE(notices.empty()) << "nothing earned, nothing reported";
    net().showOfferwall("DefaultOfferWall");
    frame();
    tapAdvert("Offer0");
    tapAdvert("Offer1");
    EXPECT_EQ(net().pendingCredits(), 55);
    EXPECT_EQ(screen()->creditsEarned, 55);
    tapClose();
    ASSERT_EQ(notices.back().event, AdEvent::OfferwallCredits);
    EXPECT_EQ(notices.back().data.at("credits"), "55");
    EXPECT_EQ(net().pendingCredits(), 0);
    // Nothing is pending by now, so a further request must leave the count unchanged.
    size_t count = notices.size();
    net().requestOfferwallCredits();
    frame();
    EXPECT_EQ(notices.size(), count);
}

TEST_F(LocalAdNetworkTest, AnUnavailableOfferwallSaysSo) {
    use(R"("offerwall": {"available": false})");
    EXPECT_FALSE(net().isOfferwallAvailable());
    net().showOfferwall("DefaultOfferWall");
    frame();
    EXPECT_EQ(screen(), nullptr);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].event, AdEvent::ShowFailed);
}

TEST_F(LocalAdNetworkTest, BadSettingsAreLoggedAndTheirDefaultsKept) {
    // Settings are read, and their problems logged, inside use(), so the mark must be set before
    // it.
    Log::mark();
    // Three kinds of bad value: a number out of range goes to the nearest limit (1.5 becomes 1), a
    // wrong type falls back to the default, and a bad offer is dropped while the good one beside
    // it stays.
    use(R"("interstitial": {"fillRate": 1.5, "loadSeconds": "soon"}, "offerwall": {"offers": [{"title": 3}, {"title": "ok", "credits": 7}]})");
    const LocalAdSettings& s = net().settings();
    EXPECT_EQ(s.interstitial.fillRate, 1.0);
    EXPECT_EQ(s.interstitial.loadSeconds, 1.0) << "the built-in default";
    ASSERT_EQ(s.offers.size(), 1u);
    EXPECT_EQ(s.offers[0].title, "ok");
    EXPECT_TRUE(
        Log::containsSinceMark("/adverts/networks/Test/interstitial/fillRate: 1.5 is outside 0..1; using 1"));
    EXPECT_TRUE(Log::containsSinceMark(
        "/adverts/networks/Test/interstitial/loadSeconds: expected a number, found \"soon\""));
    EXPECT_TRUE(Log::containsSinceMark("an offer needs a \"title\" text"));
}

TEST_F(LocalAdNetworkTest, AdvertsOffDropsWhatIsLoadedAndFillsNothing) {
    use("");
    AdHandle h = net().create(AdFormat::Interstitial, "unit");
    net().load(h);
    frame();
    ASSERT_TRUE(net().isLoaded(h));
    // A static switch, not tied to this one network; it is turned back on below so that loads can
    // fill again.
    LocalAdNetwork::setFilling(false);
    EXPECT_FALSE(net().isLoaded(h));
    net().load(h);
    frame();
    EXPECT_FALSE(net().isLoaded(h));
    LocalAdNetwork::setFilling(true);
    net().load(h);
    frame();
    EXPECT_TRUE(net().isLoaded(h));
}

} // namespace
