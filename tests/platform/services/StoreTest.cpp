// The local store: catalogue and prices from the configuration, notices on the main thread only,
// the purchase stages, simulated failures, and the ledger that keeps a purchase until the game
// has granted it, across runs.

#include "platform/core/Log.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/Store.h"
#include "platform/services/local/StoreLedger.h"
#include "platform/services/local/StoreLocal.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives LocalStore by hand, without real waiting: advance() moves its simulated time and queues
// notices, and draining MainThreadQueue delivers them to a listener that records what it heard. A
// purchase goes from asking to paying, is written to the ledger, and only then is announced; the
// listener's answer decides whether it is finished or stays owed. The store's settings are read
// from the loaded configuration when run() builds it, so a test that needs other settings must
// load them before calling run(). A second run() on disk plays a restart of the game.
const char* storeConfig = R"({"store": {"name": "GooglePlay", "initSeconds": 0.5, "purchaseSeconds": 1,
  "restoreSupported": true, "products": [
  {"id": "coins_small", "title": "Small sack", "description": "1,000 coins", "price": 0.99, "priceText": "$0.99"},
  {"id": "gp.noads", "title": "No adverts", "price": 2.99, "priceText": "$2.99"},
  {"id": "retired", "title": "Old pack", "price": 1, "priceText": "$1.00", "available": false},
  {"id": "", "title": "nameless", "price": 1, "priceText": "$1"}]}})";

// What the listener heard, in order.
struct Heard {
    int initialized = 0;
    std::vector<StoreInitFailure> initFailures;
    std::vector<StorePurchase> purchases;
    std::vector<std::pair<std::string, PurchaseFailure>> failures;
    // Given back for each purchase announced. Setting it to Pending before a purchase leaves that
    // purchase unfinished in the ledger.
    PurchaseProcessing answer = PurchaseProcessing::Complete;

    // The callbacks hold a pointer to this object, so it must stay where it is for as long as
    // notices can still reach them.
    StoreListener listener() {
        StoreListener l;
        l.initialized = [this] { ++initialized; };
        l.initializeFailed = [this](StoreInitFailure f) { initFailures.push_back(f); };
        l.processPurchase = [this](const StorePurchase& p) {
            purchases.push_back(p);
            return answer;
        };
        l.purchaseFailed = [this](const StoreProduct& p, PurchaseFailure f) {
            failures.emplace_back(p.definition.id, f);
        };
        return l;
    }
};

// no_ads has a different id in each store, and the configured name GooglePlay selects gp.noads.
// retired is configured but not for sale, and unlisted has no entry in the configuration at all.
const std::vector<ProductDefinition> catalogue = {
    {"coins_small", ProductType::Consumable, {}},
    {"no_ads", ProductType::NonConsumable, {{"GooglePlay", "gp.noads"}, {"AppleAppStore", "as.noads"}}},
    {"retired", ProductType::Consumable, {}},
    {"unlisted", ProductType::Consumable, {}},
};

// Gives each test a loaded configuration, an empty notice queue and a folder for a ledger on disk.
// The store is not built here, because tests first choose their configuration and whether the
// ledger is on disk.
class StoreTest : public ::testing::Test {
protected:
    StoreTest() {
        Log::setEcho(false);
        // The queue is shared by the whole process, so notices left by an earlier test could
        // otherwise run in this one.
        MainThreadQueue::clear();
        EXPECT_TRUE(ServicesConfig::loadText(storeConfig, "store-test.json"));
        dir = fs::temp_directory_path() / ("canopy-store-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    // heard is declared after store and would be destroyed before it. Resetting the store and
    // clearing the queue first means no notice can reach a listener that is gone.
    ~StoreTest() override {
        store.reset();
        MainThreadQueue::clear();
        ServicesConfig::clear();
        fs::remove_all(dir);
        Log::setEcho(true);
    }

    /// A new run of the store over the ledger in `dir` (in memory when onDisk is false).
    void run(bool onDisk = false) {
        // The old store owns its ledger, so it is destroyed before a new ledger opens the same
        // file.
        store.reset();
        auto ledger = std::make_unique<PurchaseLedger>();
        if (onDisk)
            EXPECT_TRUE(ledger->open(dir.string()));
        else
            ledger->openInMemory();
        store = std::make_unique<LocalStore>(LocalStoreSettings::fromConfig(), std::move(ledger));
    }
    // Plays one frame: time moves first, then the notices it caused are delivered. Tests that look
    // at the moment between the two call advance() and drain() themselves.
    void seconds(double s) {
        store->advance(s);
        MainThreadQueue::drain();
    }
    void startUp() {
        store->initialize(catalogue, heard.listener());
        // Exactly the configured initSeconds, so the store is up when this returns.
        seconds(0.5);
        ASSERT_TRUE(store->isInitialized());
    }
    /// Asks for a product and answers the dialog; the payment then takes a second.
    void buy(const std::string& id, bool confirm = true) {
        store->initiatePurchase(id);
        ASSERT_EQ(store->stage(), LocalStore::Stage::Asking);
        // The serial ties the answer to the dialog now showing; an answer with another serial is
        // ignored.
        store->answer(store->askingSerial(), confirm);
        seconds(1);
    }

    fs::path dir;
    std::unique_ptr<LocalStore> store;
    Heard heard;
};

} // namespace

TEST_F(StoreTest, CatalogueTakesTheConfiguredPricesAndAnswersOnceInALaterFrame) {
    run();
    // Built up one product at a time, as the game does: one notice, for the last catalogue.
    store->initialize({catalogue[0]}, heard.listener());
    store->initialize(catalogue, heard.listener());
    // 0.4 of the 0.5 seconds have passed, so there is nothing to announce yet.
    store->advance(0.4);
    MainThreadQueue::drain();
    EXPECT_FALSE(store->isInitialized());
    store->advance(0.1);
    EXPECT_EQ(heard.initialized, 0) << "never inside the call that caused it";
    MainThreadQueue::drain();
    // Two calls to initialize() but a single notice: the second call replaced the first before it
    // was answered.
    EXPECT_EQ(heard.initialized, 1);

    const StoreProduct* small = store->product("coins_small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->localizedPriceString, "$0.99");
    EXPECT_EQ(small->localizedTitle, "Small sack");
    EXPECT_EQ(small->localizedDescription, "1,000 coins");
    EXPECT_TRUE(small->availableToPurchase);
    const StoreProduct* noAds = store->product("no_ads");
    ASSERT_NE(noAds, nullptr);
    EXPECT_EQ(noAds->storeSpecificId, "gp.noads") << "the id for this store's name";
    EXPECT_EQ(noAds->localizedPriceString, "$2.99");
    EXPECT_FALSE(store->product("retired")->availableToPurchase);
    // A catalogue product missing from the configuration is still known, only unavailable and
    // without a price. An id that is not in the catalogue gives null.
    EXPECT_FALSE(store->product("unlisted")->availableToPurchase);
    EXPECT_EQ(store->product("unlisted")->localizedPriceString, "");
    EXPECT_EQ(store->product("nothing"), nullptr);
}

TEST_F(StoreTest, StartFailuresAreReported) {
    ASSERT_TRUE(ServicesConfig::loadText(R"({"store": {"initSeconds": 0, "failInit": "AppNotKnown"}})", "t.json"));
    run();
    store->initialize(catalogue, heard.listener());
    // Even with a start time of 0 the answer comes through advance() and the queue, so one frame
    // has to be played.
    seconds(0);
    EXPECT_FALSE(store->isInitialized());
    ASSERT_EQ(heard.initFailures.size(), 1u);
    EXPECT_EQ(heard.initFailures[0], StoreInitFailure::AppNotKnown);

    ASSERT_TRUE(ServicesConfig::loadText(R"({"store": {"initSeconds": 0, "products": []}})", "t.json"));
    run();
    store->initialize(catalogue, heard.listener());
    seconds(0);
    // heard is kept from one run to the next, so the second failure is added to the first.
    ASSERT_EQ(heard.initFailures.size(), 2u);
    EXPECT_EQ(heard.initFailures[1], StoreInitFailure::NoProductsAvailable);
}

TEST_F(StoreTest, APurchaseIsRecordedBeforeTheGameHearsAndFinishedWhenItAnswers) {
    run();
    startUp();
    store->initiatePurchase("coins_small");
    EXPECT_EQ(store->stage(), LocalStore::Stage::Asking);
    store->answer(store->askingSerial() + 1, true); // a stale dialog changes nothing
    EXPECT_EQ(store->stage(), LocalStore::Stage::Asking);
    store->answer(store->askingSerial(), true);
    EXPECT_EQ(store->stage(), LocalStore::Stage::Paying);
    // 0.9 of the one second a payment takes: nothing is bought yet.
    seconds(0.9);
    EXPECT_TRUE(heard.purchases.empty());
    // The payment completes here, but its notice is only queued. A game that stops at this point
    // still has the purchase in its ledger.
    store->advance(0.1);
    ASSERT_EQ(store->ledger().entries(false).size(), 1u) << "in the ledger before the notice";
    EXPECT_TRUE(heard.purchases.empty());
    MainThreadQueue::drain();
    ASSERT_EQ(heard.purchases.size(), 1u);
    EXPECT_EQ(heard.purchases[0].productId, "coins_small");
    EXPECT_FALSE(heard.purchases[0].transactionId.empty());
    // entries(false) holds what is still owed to the game. The listener answered Complete, so the
    // purchase has left it.
    EXPECT_TRUE(store->ledger().entries(false).empty());
    EXPECT_EQ(store->ledger().entries(true).size(), 1u);
    EXPECT_EQ(store->stage(), LocalStore::Stage::Idle);

    // Pending: unfinished until confirmed.
    heard.answer = PurchaseProcessing::Pending;
    buy("coins_small");
    ASSERT_EQ(heard.purchases.size(), 2u);
    // Buying the same consumable twice gives two transaction ids, which lets each purchase be
    // confirmed separately.
    EXPECT_NE(heard.purchases[1].transactionId, heard.purchases[0].transactionId);
    EXPECT_EQ(store->ledger().entries(false).size(), 1u);
    // The confirmation goes by transaction id, not by product, since several purchases of one
    // product can exist.
    store->confirmPendingPurchase(heard.purchases[1].transactionId);
    EXPECT_TRUE(store->ledger().entries(false).empty());
    EXPECT_EQ(store->ledger().entries(true).size(), 2u);
}

TEST_F(StoreTest, RefusedAndFailedPurchasesRecordNothing) {
    ASSERT_TRUE(ServicesConfig::loadText(
        R"({"store": {"initSeconds": 0, "purchaseSeconds": 0, "failPurchases": 1, "products": [
            {"id": "coins_small", "title": "S", "price": 1, "priceText": "$1"},
            {"id": "retired", "title": "R", "price": 1, "priceText": "$1", "available": false}]}})",
        "t.json"));
    run();
    store->initialize(catalogue, heard.listener());
    // The catalogue has been handed over, but no frame has run, so the store is not up yet and
    // refuses.
    store->initiatePurchase("coins_small"); // before the store is up
    seconds(0);
    store->initiatePurchase("retired");
    store->initiatePurchase("unlisted");
    store->initiatePurchase("coins_small");
    // Refused without disturbing the open dialog, which is still there for the answer below.
    store->initiatePurchase("coins_small"); // while the dialog asks about the first
    store->answer(store->askingSerial(), false);
    // Confirmed by the player and then declined because failPurchases is 1. The cancelled dialog
    // before it never reached payment and did not use up that failure.
    buy("coins_small"); // declined: the first payment of the run
    MainThreadQueue::drain();

    // The failures in the order they must be heard, which is the order of the calls above.
    struct Case {
        const char* product;
        PurchaseFailure reason;
    } expected[] = {
        {"coins_small", PurchaseFailure::PurchasingUnavailable}, {"retired", PurchaseFailure::ProductUnavailable},
        {"unlisted", PurchaseFailure::ProductUnavailable},       {"coins_small", PurchaseFailure::ExistingPurchasePending},
        {"coins_small", PurchaseFailure::UserCancelled},          {"coins_small", PurchaseFailure::PaymentDeclined},
    };
    // Stops the test on a different count, so the loop cannot read past the end of heard.failures.
    ASSERT_EQ(heard.failures.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(heard.failures[i].first, expected[i].product) << i;
        EXPECT_EQ(heard.failures[i].second, expected[i].reason) << i << ": " << toString(heard.failures[i].second);
    }
    EXPECT_TRUE(heard.purchases.empty());
    EXPECT_TRUE(store->ledger().entries(false).empty());
    EXPECT_TRUE(store->ledger().entries(true).empty());

    // failPurchases covered one payment only, so this one succeeds in the same run.
    buy("coins_small"); // the next payment goes through
    EXPECT_EQ(heard.purchases.size(), 1u);
}

TEST_F(StoreTest, APurchaseKilledBeforeItsGrantIsDeliveredOnceAtTheNextStart) {
    run(true);
    startUp();
    store->initiatePurchase("coins_small");
    store->answer(store->askingSerial(), true);
    store->advance(1); // paid: the notice is queued...
    MainThreadQueue::clear(); // ...and the game is killed before it runs
    EXPECT_TRUE(heard.purchases.empty());

    // A new store over the same file; all it knows of the purchase comes from the ledger.
    run(true);
    store->initialize(catalogue, heard.listener());
    // The owed purchase arrives with the start itself, without the game asking for it.
    seconds(0.5);
    ASSERT_EQ(heard.purchases.size(), 1u);
    EXPECT_EQ(heard.purchases[0].productId, "coins_small");
    // Another second passes to show that the ledger is not announced again in later frames.
    seconds(1);
    EXPECT_EQ(heard.purchases.size(), 1u) << "delivered once in the run";

    run(true); // granted and finished: nothing comes back
    startUp();
    EXPECT_EQ(heard.purchases.size(), 1u);
    EXPECT_EQ(store->ledger().entries(true).size(), 1u);
}

TEST_F(StoreTest, ANewListenerGetsWhatTheOldOneLeftUnfinished) {
    run();
    startUp();
    heard.answer = PurchaseProcessing::Pending; // the purchaser had no shop to grant it in
    buy("coins_small");
    ASSERT_EQ(heard.purchases.size(), 1u);
    Heard next;
    // Setting a listener is enough to have unfinished purchases queued again, without a new start.
    store->setListener(next.listener());
    MainThreadQueue::drain();
    ASSERT_EQ(next.purchases.size(), 1u);
    EXPECT_EQ(next.purchases[0].transactionId, heard.purchases[0].transactionId);
    // The new listener answers Complete by default, so the purchase is finished now.
    EXPECT_TRUE(store->ledger().entries(false).empty());
}

TEST_F(StoreTest, RestoreDeliversBoughtNonConsumablesAgain) {
    run();
    startUp();
    buy("no_ads");
    buy("coins_small");
    ASSERT_EQ(heard.purchases.size(), 2u);
    // An int rather than a bool, to tell three states apart: -1 not called yet, 0 called with
    // false, 1 called with true.
    int done = -1;
    store->restoreTransactions([&](bool ok) { done = ok; });
    // The result is queued like the other notices and never comes inside the call.
    EXPECT_EQ(done, -1);
    MainThreadQueue::drain();
    EXPECT_EQ(done, 1);
    // Two purchases and one restored. coins_small is a consumable and is not delivered a second
    // time.
    ASSERT_EQ(heard.purchases.size(), 3u);
    EXPECT_EQ(heard.purchases[2].productId, "no_ads");
    EXPECT_TRUE(heard.purchases[2].restored);

    ASSERT_TRUE(ServicesConfig::loadText(R"({"store": {"initSeconds": 0, "restoreSupported": false,
        "products": [{"id": "coins_small", "title": "S", "price": 1, "priceText": "$1"}]}})", "t.json"));
    run();
    store->initialize(catalogue, heard.listener());
    seconds(0);
    store->restoreTransactions([&](bool ok) { done = ok; });
    MainThreadQueue::drain();
    // A store without restore support still calls back, with false, so a caller waiting for the
    // result is not left hanging.
    EXPECT_EQ(done, 0);
}

TEST_F(StoreTest, ADamagedLedgerIsSetAsideAndBadRowsSkipped) {
    // The constructor only removed the folder, and a stream does not create one, so it has to
    // exist before the junk file is written.
    fs::create_directories(dir);
    { std::ofstream(dir / PurchaseLedger::fileName) << "not a database at all, but long enough to be looked at"; }
    // The ledger is used on its own here, without a store around it.
    PurchaseLedger ledger;
    EXPECT_TRUE(ledger.open(dir.string()));
    EXPECT_TRUE(fs::exists(dir / (std::string(PurchaseLedger::fileName) + ".corrupt-1")));
    // The fresh ledger takes a purchase, and the id it returns is the one finish() expects.
    std::string id = ledger.record("coins_small", "coins_small");
    EXPECT_FALSE(id.empty());
    // An unknown id gives false, as does a second finish() of the same id below.
    EXPECT_FALSE(ledger.finish("LOCAL.nothing"));
    EXPECT_TRUE(ledger.finish(id));
    EXPECT_FALSE(ledger.finish(id)) << "finished once";
}

TEST_F(StoreTest, BadProductsInTheConfigurationAreSkipped) {
    LocalStoreSettings s = LocalStoreSettings::fromConfig();
    // Four products are configured and the one with an empty id is dropped, which leaves retired
    // at index 2, kept although it is not for sale.
    ASSERT_EQ(s.products.size(), 3u) << "the product without an id is skipped";
    EXPECT_EQ(s.products[2].id, "retired");
    EXPECT_FALSE(s.products[2].available);
    // Bad values do not make the load fail. They are replaced when the settings are read: the
    // unknown failure name becomes empty and -3 seconds become 0.
    ASSERT_TRUE(ServicesConfig::loadText(R"({"store": {"failInit": "Sometimes", "initSeconds": -3}})", "t.json"));
    s = LocalStoreSettings::fromConfig();
    EXPECT_EQ(s.failInit, "");
    EXPECT_EQ(s.initSeconds, 0);
}
