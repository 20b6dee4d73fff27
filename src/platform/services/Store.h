#pragma once
// The app store as the game sees it: a catalogue of products registered at initialisation, each
// with the store's localised price and title; purchases started by the game and confirmed by the
// player in the store's own dialog; restore of non-consumables. Every notice (initialised, failed,
// purchase to process, purchase failed) reaches the listener on the main thread, in a later frame
// (through MainThreadQueue), never inside the call that caused it.
//
// A purchase stays unfinished in the store until the listener answers Complete (or confirms a
// Pending answer later); unfinished purchases are delivered again whenever a listener is set and
// at the next initialisation, so a game killed before its grant gets it at the next start.
//
// The game asks Store::current(). Without a store given to use(), the local one configured from
// config/services.json "store" answers (LocalStore.h); the store module installs it with the
// data folder's ledger.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

enum class ProductType { Consumable, NonConsumable, Subscription };

struct ProductDefinition {
    std::string id;                           // the game's id
    ProductType type = ProductType::Consumable;
    std::map<std::string, std::string> storeIds; // store name ("GooglePlay") -> that store's id; none: `id`
};

struct StoreProduct {
    ProductDefinition definition;
    std::string storeSpecificId;
    std::string localizedPriceString; // "$0.99"; "" when the store does not sell it
    std::string localizedTitle;
    std::string localizedDescription;
    std::string isoCurrencyCode;
    double localizedPrice = 0;
    bool availableToPurchase = false;
};

struct StorePurchase {
    std::string productId;       // the game's id
    std::string storeSpecificId;
    std::string transactionId;   // unique per purchase, kept across runs
    bool restored = false;       // delivered again by restoreTransactions
};

/// What the listener did with a purchase: Complete finishes it; Pending keeps it unfinished until
/// confirmPendingPurchase.
enum class PurchaseProcessing { Complete, Pending };

enum class PurchaseFailure {
    PurchasingUnavailable, // the store is not initialised or cannot sell now
    ExistingPurchasePending,
    ProductUnavailable,
    UserCancelled,
    PaymentDeclined,
    Unknown,
};
enum class StoreInitFailure { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

const char* toString(PurchaseFailure reason);
const char* toString(StoreInitFailure reason);
const char* toString(ProductType type);

/// The game's answers to the store's notices; all run on the main thread.
struct StoreListener {
    std::function<void()> initialized;
    std::function<void(StoreInitFailure)> initializeFailed;
    std::function<PurchaseProcessing(const StorePurchase&)> processPurchase;
    std::function<void(const StoreProduct&, PurchaseFailure)> purchaseFailed;
};

class Store {
public:
    Store();
    virtual ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// The store's key for store-specific ids: "GooglePlay", "AppleAppStore".
    virtual const std::string& name() const = 0;
    /// Registers the catalogue (replacing an earlier one) and makes `listener` the store's; the
    /// listener hears initialized or initializeFailed, then any unfinished purchases.
    virtual void initialize(const std::vector<ProductDefinition>& catalogue, StoreListener listener) = 0;
    virtual bool isInitialized() const = 0;
    /// The product of that game id, or null (also before initialisation).
    virtual const StoreProduct* product(const std::string& id) const = 0;
    virtual std::vector<StoreProduct> products() const = 0;
    /// Starts buying a product; processPurchase or purchaseFailed follows.
    virtual void initiatePurchase(const std::string& productId) = 0;
    /// Finishes a purchase the listener answered Pending.
    virtual void confirmPendingPurchase(const std::string& transactionId) = 0;
    /// Whether this store restores purchases (the Apple stores do; others restore by themselves).
    virtual bool supportsRestore() const = 0;
    /// Delivers the non-consumables bought before again (restored set); done(ok) at the end.
    virtual void restoreTransactions(std::function<void(bool ok)> done) = 0;

    /// Replaces the listener, or clears it with an empty one; unfinished purchases go to a new one.
    virtual void setListener(StoreListener listener) = 0;

    /// A number of this store instance, never reused in a run: handles kept across scenes compare it.
    uint64_t handle() const { return handle_; }

    /// The store in use.
    static Store& current();
    /// Makes `store` the one in use (not owned; it must outlive its use); nullptr goes back to the
    /// built-in local store.
    static void use(Store* store);
    /// Drops the built-in local store; the next use builds it again from the configuration.
    static void resetLocal();

private:
    uint64_t handle_;
};
