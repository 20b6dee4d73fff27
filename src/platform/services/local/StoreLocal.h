#pragma once
// A store that runs on this machine, for desktop play and tests. Its catalogue (prices, titles,
// what is on sale) comes from config/services.json "store"; a purchase opens the store's dialog
// drawn over the game (StoreDialog) with the product, its price, Buy and Cancel; a bought
// purchase is written to the ledger (StoreLedger.h) before the game hears of it. Initialisation
// and payment take the configured real time; failures are simulated from the same file.
//
// config/services.json, "store":
//   "name": "GooglePlay", "initSeconds": 0.5, "purchaseSeconds": 1, "failInit": "" (or a
//   StoreInitFailure name), "failPurchases": 0 (the first this many payments are declined),
//   "restoreSupported": false, "currency": "USD",
//   "products": [{"id": "<store id>", "title": "...", "description": "...", "price": 0.99,
//                 "priceText": "$0.99", "available": true}]

#include "platform/core/Object.h"
#include "platform/services/Store.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class GameObject;
class PurchaseLedger;

struct LocalStoreSettings {
    struct Product {
        std::string id; // store-specific id
        std::string title, description, priceText;
        double price = 0;
        bool available = true;
    };
    std::string name = "GooglePlay";
    double initSeconds = 0.5;     // real seconds from initialize to its notice
    double purchaseSeconds = 1;   // real seconds from Buy to the purchase notice
    std::string failInit;         // "" or the StoreInitFailure every initialisation reports
    int failPurchases = 0;        // the first this many payments of a run are declined
    bool restoreSupported = false;
    std::string currency = "USD";
    std::vector<Product> products;

    /// The settings under "store"; values that are missing keep these defaults, bad ones are logged.
    static LocalStoreSettings fromConfig();
};

class LocalStore : public Store {
public:
    /// A store over `ledger` (opened by the caller); null: an in-memory ledger.
    LocalStore(LocalStoreSettings settings, std::unique_ptr<PurchaseLedger> ledger = nullptr);
    ~LocalStore() override;

    const std::string& name() const override { return settings_.name; }
    void initialize(const std::vector<ProductDefinition>& catalogue, StoreListener listener) override;
    bool isInitialized() const override { return initialized_; }
    const StoreProduct* product(const std::string& id) const override;
    std::vector<StoreProduct> products() const override { return products_; }
    void initiatePurchase(const std::string& productId) override;
    void confirmPendingPurchase(const std::string& transactionId) override;
    bool supportsRestore() const override { return settings_.restoreSupported; }
    void restoreTransactions(std::function<void(bool ok)> done) override;
    void setListener(StoreListener listener) override;

    /// Moves the clock on by real seconds: due initialisations and payments finish.
    void advance(double seconds);

    // What the dialog reports, and what tests look at.
    enum class Stage { Idle, Asking, Paying };
    Stage stage() const { return stage_; }
    /// The number of the purchase the dialog asks about; 0 when none.
    uint64_t askingSerial() const { return stage_ == Stage::Idle ? 0 : serial_; }
    /// The player's answer in the dialog: buy (true) or cancel.
    void answer(uint64_t serial, bool buy);
    PurchaseLedger& ledger() { return *ledger_; }
    const LocalStoreSettings& settings() const { return settings_; }

private:
    void finishInitialize();
    void finishPayment();
    void fail(const std::string& productId, PurchaseFailure reason);
    void deliverUnfinished();
    void post(std::function<void(LocalStore&)> task);
    void deliver(const StorePurchase& purchase);
    void closeDialog();
    StoreProduct describe(const std::string& productId) const;

    LocalStoreSettings settings_;
    std::unique_ptr<PurchaseLedger> ledger_;
    std::shared_ptr<LocalStore*> self_; // queued notices reach the store only while it lives
    StoreListener listener_;
    std::vector<ProductDefinition> catalogue_;
    std::vector<StoreProduct> products_;
    bool initialized_ = false;
    bool initializing_ = false;
    double initAt_ = 0;
    double clock_ = 0;
    Stage stage_ = Stage::Idle;
    uint64_t serial_ = 0;
    std::string buying_; // game id of the product in the dialog
    double paidAt_ = 0;
    int payments_ = 0;
    std::set<std::string> queued_;  // unfinished purchases posted and not yet delivered
    std::set<std::string> pending_; // answered Pending this run; wait for confirmPendingPurchase
    Ref<GameObject> dialog_;
};
