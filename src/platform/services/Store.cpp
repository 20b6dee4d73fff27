/*
 * Decides which store the game talks to and names the store's enum values as text. A store given
 * to use() wins; otherwise current() builds a local one from the configuration on first need and
 * keeps it. The chosen pointer, the built-in store and the handle counter are unsynchronised
 * globals.
 */
#include "platform/services/Store.h"

#include "platform/services/local/StoreLedger.h"
#include "platform/services/local/StoreLocal.h"

#include <memory>

namespace {

// Starts at 1, so 0 is never a store's handle.
uint64_t nextHandle = 1;
Store* chosen = nullptr;

std::unique_ptr<LocalStore>& builtIn() {
    static std::unique_ptr<LocalStore> store; // main thread only
    return store;
}

} // namespace

Store::Store() : handle_(nextHandle++) {}
Store::~Store() {
    // A store destroyed while in use must not leave a dangling pointer; current() then falls back
    // to the built-in one.
    if (chosen == this) chosen = nullptr;
}

Store& Store::current() {
    if (chosen) return *chosen;
    auto& local = builtIn();
    if (!local) local = std::make_unique<LocalStore>(LocalStoreSettings::fromConfig());
    return *local;
}

void Store::use(Store* store) {
    chosen = store;
}

void Store::resetLocal() {
    // References from current() to the built-in store die here. Its replacement gets a new handle,
    // which is how a kept handle shows itself outdated.
    builtIn().reset();
}

const char* toString(PurchaseFailure reason) {
    switch (reason) {
    case PurchaseFailure::PurchasingUnavailable:
        return "PurchasingUnavailable";
    case PurchaseFailure::ExistingPurchasePending:
        return "ExistingPurchasePending";
    case PurchaseFailure::ProductUnavailable:
        return "ProductUnavailable";
    case PurchaseFailure::UserCancelled:
        return "UserCancelled";
    case PurchaseFailure::PaymentDeclined:
        return "PaymentDeclined";
    case PurchaseFailure::Unknown:
        return "Unknown";
    }
    return "Unknown";
}

const char* toString(StoreInitFailure reason) {
    switch (reason) {
    case StoreInitFailure::PurchasingUnavailable:
        return "PurchasingUnavailable";
    case StoreInitFailure::NoProductsAvailable:
        return "NoProductsAvailable";
    case StoreInitFailure::AppNotKnown:
        return "AppNotKnown";
    }
    return "PurchasingUnavailable";
}

const char* toString(ProductType type) {
    switch (type) {
    case ProductType::Consumable:
        return "consumable";
    case ProductType::NonConsumable:
        return "non-consumable";
    case ProductType::Subscription:
        return "subscription";
    }
    return "consumable";
}
