// The remote configuration: defaults, typed reads, fetching from a file or over HTTP, the cache
// lifetime, a fetch taking effect at the next start (FirebaseManager's timing), and bad
// published data leaving what was there.

#include "ServicesFixture.h"
#include "platform/net/TestServer.h"
#include "platform/services/local/LocalRemoteConfig.h"
#include "services/FirebaseManager.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder that holds both the published file and the app's kept data. publish()
// writes what is to be fetched, start() opens a fresh back end over the same store and makes it
// the current RemoteConfig, and fetch() waits for the answer. Since start() replaces the object,
// the back end's state passes from one run to the next through the store file, and references from
// an earlier start() no longer hold.
class RemoteConfigTest : public ServicesFixture {
protected:
    RemoteConfigTest() {
        // The process id and test name keep test processes running side by side out of each
        // other's folders; remove_all below clears what an earlier process with the same id may
        // have left.
        dir = fs::temp_directory_path() / ("canopy-remote-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~RemoteConfigTest() override {
        // The global pointer is cleared before the object it points to goes, and the back end goes
        // before the folder holding its store is deleted.
        RemoteConfig::use(nullptr);
        config.reset();
        fs::remove_all(dir);
    }

    // The temporary stream closes at the end of the statement, so the text is written out before a
    // fetch can read it; an earlier file is overwritten.
    void publish(const std::string& text) { std::ofstream(dir / "published.json") << text; }

    /// A new run of the app: the back end opens what the data folder kept.
    LocalRemoteConfig& start(const std::string& source = "published.json", bool failFetches = false) {
        RemoteConfig::use(nullptr);
        config.reset();
        LocalRemoteConfigSettings s;
        s.source = source;
        s.configDir = dir.string();
        // The same path on every start: this is how a later run finds what an earlier one fetched
        // or activated.
        s.storeFile = (dir / "data" / "remote-config.sqlite").string();
        s.failFetches = failFetches;
        config = std::make_unique<LocalRemoteConfig>(s);
        RemoteConfig::use(config.get());
        return *config;
    }

    /// Fetches and waits for the answer (HTTP answers come from a worker).
    RemoteFetchStatus fetch(double cacheSeconds = 0, std::string* error = nullptr) {
        std::optional<RemoteFetchStatus> status;
        config->fetch(cacheSeconds, [&](RemoteFetchStatus st, const std::string& e) {
            status = st;
            if (error) *error = e;
        });
        // Waits up to 500 rounds of 10 ms, about 5 s. The answer arrives through the main-thread
        // queue, so sleeping without draining would not bring it.
        for (int i = 0; i < 500 && !status; ++i) {
            MainThreadQueue::drain();
            if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(status) << "no answer";
        // With no answer in time the caller gets Cancelled, which fails a check for Success or
        // Failure instead of reading an empty optional.
        return status.value_or(RemoteFetchStatus::Cancelled);
    }

    fs::path dir;
    std::unique_ptr<LocalRemoteConfig> config;
};

TEST_F(RemoteConfigTest, FetchedValuesAreReadOnlyAfterTheNextActivation) {
    publish(
        R"({"RewardedNetworkPriority": "2,1,5", "entry_Ads": false, "count": 3, "panel": {"enable": "True"}})");
    LocalRemoteConfig& run1 = start();
    run1.setDefaults({{"RewardedNetworkPriority", "1,5,2"}});
    EXPECT_FALSE(run1.activateFetched());
    ASSERT_EQ(fetch(), RemoteFetchStatus::Success);
    EXPECT_EQ(run1.getString("RewardedNetworkPriority"), "1,5,2") << "fetched, not active";
    EXPECT_EQ(run1.getValue("RewardedNetworkPriority").source, RemoteValueSource::Default);

    // start() destroys the back end that run1 refers to, so run1 is not to be used from here on.
    LocalRemoteConfig& run2 = start();
    EXPECT_TRUE(run2.activateFetched());
    EXPECT_FALSE(run2.activateFetched()) << "nothing new the second time";
    EXPECT_EQ(run2.getString("RewardedNetworkPriority"), "2,1,5");
    EXPECT_EQ(run2.getValue("RewardedNetworkPriority").source, RemoteValueSource::Remote);
    EXPECT_FALSE(run2.getBoolean("entry_Ads"));
    EXPECT_EQ(run2.getLong("count"), 3);
    // A nested object is read back as compact JSON text, without the space it was published with.
    EXPECT_EQ(run2.getString("panel"), R"({"enable":"True"})");
    EXPECT_EQ(run2.getValue("missing").source, RemoteValueSource::Static);

    // Activated values stay active in later runs without a new fetch.
    LocalRemoteConfig& run3 = start();
    EXPECT_FALSE(run3.activateFetched());
    EXPECT_EQ(run3.getString("RewardedNetworkPriority"), "2,1,5");
}

TEST_F(RemoteConfigTest, BooleansAndNumbersAreReadAsTheServiceReadsThem) {
    LocalRemoteConfig& c = start();
    const std::pair<const char*, bool> booleans[] = {{"true", true}, {"TRUE", true}, {"1", true},
                                                     {"yes", true},  {"on", true},   {"false", false},
                                                     {"0", false},   {"", false},    {"off", false}};
    for (auto [text, expected] : booleans) {
        c.setDefaults({{"k", text}});
        EXPECT_EQ(c.getBoolean("k"), expected) << text;
    }
    Log::mark();
    // Text that does not parse gives false or 0 and a log line; "12a" is refused whole and not
    // read as 12.
    c.setDefaults({{"k", "maybe"}, {"n", "12a"}});
    EXPECT_FALSE(c.getBoolean("k"));
    EXPECT_EQ(c.getLong("n"), 0);
    EXPECT_TRUE(Log::containsSinceMark("remote config: \"k\" = \"maybe\" is not a boolean; read as false"));
    EXPECT_TRUE(Log::containsSinceMark("\"n\" = \"12a\" is not a whole number"));
}

TEST_F(RemoteConfigTest, BadPublishedValuesFailTheFetchAndKeepWhatWasFetched) {
    publish(R"({"a": "1"})");
    start();
    ASSERT_EQ(fetch(), RemoteFetchStatus::Success);
    // In turn: JSON cut short, an array where an object is needed, an empty file and plain text.
    // Each error must name the file.
    for (const char* bad : {R"({"a": )", R"(["a", "b"])", "", "not json"}) {
        SCOPED_TRACE(bad);
        publish(bad);
        std::string error;
        EXPECT_EQ(fetch(0, &error), RemoteFetchStatus::Failure);
        EXPECT_NE(error.find("published.json"), std::string::npos) << error;
    }
    EXPECT_EQ(config->fetchedValues().at("a"), "1");
    // A new start shows that the good values were also kept in the store, not just in memory.
    start();
    config->activateFetched();
    EXPECT_EQ(config->getString("a"), "1");

    std::string error;
    start("missing.json");
    EXPECT_EQ(fetch(0, &error), RemoteFetchStatus::Failure);
    EXPECT_NE(error.find("cannot read the file"), std::string::npos) << error;
    start("published.json", true);
    EXPECT_EQ(fetch(), RemoteFetchStatus::Failure);
}

TEST_F(RemoteConfigTest, ACacheLifetimeKeepsARecentFetch) {
    publish(R"({"v": "first"})");
    start();
    ASSERT_EQ(fetch(), RemoteFetchStatus::Success);
    publish(R"({"v": "second"})");
    // Success here does not mean a new read: with a lifetime of 3600 s the recent fetch still
    // counts, so the values alone tell the two cases apart. A lifetime of 0 forces a read.
    ASSERT_EQ(fetch(3600), RemoteFetchStatus::Success);
    EXPECT_EQ(config->fetchedValues().at("v"), "first") << "within the lifetime: not fetched again";
    ASSERT_EQ(fetch(0), RemoteFetchStatus::Success);
    EXPECT_EQ(config->fetchedValues().at("v"), "second");
}

TEST_F(RemoteConfigTest, PublishedOverHttp) {
    TestServer server;
    ASSERT_GT(server.port(), 0);
    server.setText("remote.json", R"({"isFreecoinsEnable": "true"})");
    start(server.url("/text/remote.json"));
    ASSERT_EQ(fetch(), RemoteFetchStatus::Success);
    start(server.url("/text/remote.json"));
    config->activateFetched();
    EXPECT_TRUE(config->getBoolean("isFreecoinsEnable"));

    std::string error;
    start(server.url("/text/gone.json"));
    EXPECT_EQ(fetch(0, &error), RemoteFetchStatus::Failure);
    EXPECT_NE(error.find("HTTP status 404"), std::string::npos) << error;
    start(server.url("/big"));
    EXPECT_EQ(fetch(0, &error), RemoteFetchStatus::Failure);
    EXPECT_NE(error.find("larger than the cap"), std::string::npos) << error;
}

// FirebaseManager over two starts of the app.
class FirebaseRuns : public RemoteConfigTest {
protected:
    // Order matters: start() sets the current back end before the component is added, and
    // AppDetails, which is static and would keep the last run's values, is reset first. The five
    // frames let the manager fetch and fill AppDetails. The returned pointer is good until
    // endRun().
    FirebaseManager* run() {
        start();
        AppDetails::resetToDefaults();
        GameObject* g = engine->createObject("FirebaseManager");
        auto* f = g->addComponent<FirebaseManager>();
        for (int i = 0; i < 5; ++i)
            frame();
        return f;
    }
    // Destroys the manager before the next run's start() replaces the back end under it.
    void endRun() {
        if (FirebaseManager* f = FirebaseManager::Instance.get()) engine->destroyImmediate(f->gameObject());
        frame();
    }
};

TEST_F(FirebaseRuns, AFetchTakesEffectAtTheNextStart) {
    publish(R"({"RewardedNetworkPriority": "2,1,5", "isFreecoinsEnable": "true", "entry_Ads": "false"})");
    Log::mark();
    FirebaseManager* first = run();
    EXPECT_TRUE(first->isFirebaseReady);
    EXPECT_EQ(AppDetails::RewardedNetworkPriority, "1,5,2") << "this run reads the defaults";
    EXPECT_FALSE(AppDetails::isFreecoinsEnable);
    EXPECT_TRUE(AppDetails::IsEntryAd);
    EXPECT_TRUE(Log::containsSinceMark(
        "remote config: InterstitialAdNetworkPriority 1,5,2, RewardedNetworkPriority 1,5,2"));
    EXPECT_EQ(AppDetails::EntryCrossPromotionData, AppDetails::entryDefault());
    endRun();

    run();
    EXPECT_EQ(AppDetails::RewardedNetworkPriority, "2,1,5");
    EXPECT_TRUE(AppDetails::isFreecoinsEnable);
    EXPECT_FALSE(AppDetails::IsEntryAd);
    EXPECT_EQ(AppDetails::InterstitialAdNetworkPriority, "1,5,2") << "not published: its default";
}

TEST_F(FirebaseRuns, AValueOfTheWrongTypeKeepsItsDefault) {
    // A plain getBoolean() reads unknown text as false, which would turn entry_Ads off; here it
    // must keep its default of true. Empty text counts as a wrong type too, though getBoolean()
    // takes it for false.
    publish(R"({"entry_Ads": "sometimes", "isFreecoinsEnable": "", "RewardedNetworkPriority": "AdMob,2"})");
    run();
    endRun();
    // Set after the first run, which fetches the bad values but does not yet use them; the second
    // run activates them and logs the complaints.
    Log::mark();
    run();
    EXPECT_TRUE(AppDetails::IsEntryAd) << "cross promotion stays on";
    EXPECT_FALSE(AppDetails::isFreecoinsEnable);
    EXPECT_TRUE(Log::containsSinceMark("remote config: \"entry_Ads\" = \"sometimes\" is not a boolean; it keeps true"));
    EXPECT_TRUE(Log::containsSinceMark("remote config: \"isFreecoinsEnable\" = \"\" is not a boolean; it keeps false"));
    EXPECT_EQ(AppDetails::RewardedNetworkPriority, "AdMob,2") << "the list is read entry by entry when used";
}

TEST_F(FirebaseRuns, AFailedFetchKeepsTheInitialValues) {
    publish(R"({"RewardedNetworkPriority": "2"})");
    run();
    endRun();
    Log::mark();
    start("published.json", true); // the next run cannot fetch, but activates what the first fetched
    // Repeats the steps of run() by hand, since run() calls start() with working fetches and would
    // replace the failing back end.
    AppDetails::resetToDefaults();
    GameObject* g = engine->createObject("FirebaseManager");
    g->addComponent<FirebaseManager>();
    frames(5);
    EXPECT_EQ(AppDetails::RewardedNetworkPriority, "1,5,2") << "nothing is read without a successful fetch";
    EXPECT_TRUE(Log::containsSinceMark("remote config: fetch Failure"));
}

TEST_F(FirebaseRuns, AFailedDependencyCheckIsLoggedAndTheFetchStillRuns) {
    publish(R"({"RewardedNetworkPriority": "5"})");
    LocalRemoteConfigSettings s;
    s.source = "published.json";
    s.configDir = dir.string();
    s.dependencyStatus = DependencyStatus::UnavailableUpdaterequired;
    // A back end of the test's own, because start() has no way to set the dependency status.
    LocalRemoteConfig local(s);
    RemoteConfig::use(&local);
    Log::mark();
    GameObject* g = engine->createObject("FirebaseManager");
    auto* f = g->addComponent<FirebaseManager>();
    frames(5);
    EXPECT_FALSE(f->isFirebaseReady);
    EXPECT_TRUE(
        Log::containsSinceMark("Could not resolve all Firebase dependencies: UnavailableUpdaterequired"));
    // The fetched values are waiting for activation, which proves the fetch ran in spite of the
    // failed check.
    EXPECT_TRUE(local.hasPendingFetch());
    // local dies at the end of the test, so the manager and the global pointer must let go of it
    // first.
    engine->destroyImmediate(g);
    RemoteConfig::use(nullptr);
}

} // namespace
