/*
 * Registers three fixed products with the store and logs what the store answers, granting nothing.
 * start() builds the catalogue and hands over callbacks that lead back to the On... methods and
 * ProcessPurchase() while the component lives. OnInitialized() keeps the store's handle in two
 * static fields, and IsInitialized() compares them with the current store. Buying and restoring
 * stop with a trace until that check passes, so they work only after the store has answered.
 */
#include "economy/IAP.h"

#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/ServicesConfig.h"

REFLECT_COMPONENT(IAP) {
    t.staticField("kProductIDConsumable", &IAP::kProductIDConsumable);
    t.staticField("kProductIDNonConsumable", &IAP::kProductIDNonConsumable);
    t.staticField("kProductIDSubscription", &IAP::kProductIDSubscription);
    t.staticField("kProductNameAppleSubscription", &IAP::kProductNameAppleSubscription);
    t.staticField("kProductNameGooglePlaySubscription", &IAP::kProductNameGooglePlaySubscription);
    t.handler("BuyConsumable", &IAP::BuyConsumable);
    t.handler("BuyNonConsumable", &IAP::BuyNonConsumable);
    t.handler("BuySubscription", &IAP::BuySubscription);
    t.handler("RestorePurchases", &IAP::RestorePurchases);
}

void IAP::start() {
    // The handle is static, so once one instance has been initialised, a later start() registers
    // nothing more.
    if (m_StoreController != 0) return;
    // Both names must be read before the catalogue is built, because its subscription entry takes
    // them. A missing setting gives an empty name.
    kProductNameAppleSubscription = ServicesConfig::getString("store/subscriptionIds/AppleAppStore", "");
    kProductNameGooglePlaySubscription = ServicesConfig::getString("store/subscriptionIds/GooglePlay", "");
    std::vector<ProductDefinition> catalogue = {
        {kProductIDConsumable, ProductType::Consumable, {}},
        {kProductIDNonConsumable, ProductType::NonConsumable, {}},
        {kProductIDSubscription,
         ProductType::Subscription,
         {{"AppleAppStore", kProductNameAppleSubscription}, {"GooglePlay", kProductNameGooglePlaySubscription}}},
    };
    // The store may call back after this component is gone, so each callback looks it up through
    // the Ref instead of holding a bare pointer.
    Ref<IAP> self = this;
    StoreListener l;
    l.initialized = [self] {
        if (IAP* p = self.get()) p->OnInitialized();
    };
    l.initializeFailed = [self](StoreInitFailure e) {
        if (IAP* p = self.get()) p->OnInitializeFailed(e);
    };
    l.processPurchase = [self](const StorePurchase& purchase) {
        IAP* p = self.get();
        // With no component left to handle the purchase, Pending tells the store it is not
        // finished.
        return p ? p->ProcessPurchase(purchase) : PurchaseProcessing::Pending;
    };
    l.purchaseFailed = [self](const StoreProduct& product, PurchaseFailure reason) {
        if (IAP* p = self.get()) p->OnPurchaseFailed(product, reason);
    };
    Store::current().initialize(catalogue, std::move(l));
}

bool IAP::IsInitialized() const {
    Store& store = Store::current();
    // Zero means no answer yet. Comparing with the current store's handle also rejects one kept
    // from a different store, and isInitialized() has the store confirm its own state.
    return m_StoreController != 0 && m_StoreController == store.handle() && m_StoreExtensionProvider != 0 &&
           store.isInitialized();
}

void IAP::BuyConsumable() {
    BuyProductID(kProductIDConsumable);
}

void IAP::BuyNonConsumable() {
    BuyProductID(kProductIDNonConsumable);
}

void IAP::BuySubscription() {
    BuyProductID(kProductIDSubscription);
}

// Starts a purchase only; the outcome comes later through ProcessPurchase() or OnPurchaseFailed().
void IAP::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) {
        Log::trace("BuyProductID FAIL. Not initialized.");
        return;
    }
    const StoreProduct* product = Store::current().product(productId);
    // The null test must come first: the product can be unknown to the store even after
    // initialisation.
    if (!product || !product->availableToPurchase) {
        Log::trace("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        return;
    }
    Log::trace(cat("Purchasing product asychronously: '", product->definition.id, "'"));
    Store::current().initiatePurchase(productId);
}

void IAP::RestorePurchases() {
    if (!IsInitialized()) {
        Log::trace("RestorePurchases FAIL. Not initialized.");
        return;
    }
    Store& store = Store::current();
    if (!store.supportsRestore()) {
        Log::trace(cat("RestorePurchases FAIL. Not supported on this platform. Current = ", store.name()));
        return;
    }
    // The callback captures nothing, so it can run after this component is gone. It reports only
    // whether the restore went through.
    store.restoreTransactions([](bool result) {
        Log::trace(cat("RestorePurchases continuing: ", result ? "True" : "False",
                      ". If no further messages, no purchases available to restore."));
    });
}

void IAP::OnInitialized() {
    Log::trace("OnInitialized: PASS");
    // Both fields get the same handle, and IsInitialized() stays false until they are set.
    m_StoreController = m_StoreExtensionProvider = Store::current().handle();
}

void IAP::OnInitializeFailed(StoreInitFailure error) {
    Log::error(cat("OnInitializeFailed InitializationFailureReason:", toString(error)));
}

PurchaseProcessing IAP::ProcessPurchase(const StorePurchase& args) {
    const std::string& id = args.productId;
    if (id == kProductIDConsumable || id == kProductIDNonConsumable || id == kProductIDSubscription)
        Log::trace(cat("ProcessPurchase: PASS. Product: '", id, "'"));
    else
        Log::trace(cat("ProcessPurchase: FAIL. Unrecognized product: '", id, "'"));
    // Complete is the answer for an unrecognised id too; the two cases differ only in the trace.
    return PurchaseProcessing::Complete;
}

void IAP::OnPurchaseFailed(const StoreProduct& product, PurchaseFailure failureReason) {
    Log::trace(cat("OnPurchaseFailed: FAIL. Product: '", product.storeSpecificId,
                  "', PurchaseFailureReason: ", toString(failureReason)));
}
