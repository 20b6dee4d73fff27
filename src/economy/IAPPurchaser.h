#pragma once
// The store purchaser beside the shop on "ShopMenu": registers the coin packs, the no-ads item
// and the subscription with the app store once per run, starts purchases and grants what the
// store reports bought: coins for the packs, no adverts for "nonconsumable".
//
// A purchase is granted once: its transaction id is stored with the grant, so one delivered again
// (a run killed after the grant but before the store heard back) is only acknowledged; and the
// store keeps it unfinished until the grant is stored, so a run killed before the grant gets it
// at the next start.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/Store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Progress {
class Writes;
}
class ShopScreen;
class Text;

class IAPPurchaser : public Component {
public:
    static inline bool AdsEnabled = false;
    std::vector<Ref<Text>> IAP;            // own price labels; 2 the first no-ads item
    std::vector<Ref<Text>> IAPDiscription; // own title labels, likewise
    // Store handles: the store's number once it reported itself initialised (kept across scenes).
    static inline uint64_t m_StoreController = 0, m_StoreExtensionProvider = 0;
    static inline std::string kProductIDConsumable = "consumable";
    static inline std::string kProductIDNonConsumable = "nonconsumable";
    static inline std::string kProductIDSubscription = "subscription";
    Ref<ShopScreen> obj;
    std::vector<std::string> ProductIDConsumable;    // coin packs of 1000, 5000, 10000 coins
    std::vector<std::string> ProductIDNonConsumable; // no-ads items
    // The subscription's ids in each store; from "store/subscriptionIds" in the services file.
    static inline std::string kProductNameAppleSubscription, kProductNameGooglePlaySubscription;
    static inline bool IAPINIT = false;
    static inline std::string kProductNameAppleConsumable, kProductNameAppleNonConsumable,
        kProductNameGooglePlayConsumable, kProductNameGooglePlayNonConsumable;
    static inline std::string IAP1, IAP2, IAP3; // localised prices of coin packs 1..3
    static inline std::string IAP1Description1, IAP2Description2, IAP3Description3;
    int a = 0; // store initialisations reported

    static constexpr size_t grantedKept = 64;

    void start() override;

    void BuyConsumable(int a);
    void BuyNonConsumable(int a);
    void BuySubscription();
    /// b = 2: refreshes the price labels and starts buying; b = 1: copies prices and titles only.
    void BuyProductID(const std::string& productId, int b);
    bool IsInitialized() const;
    void RestorePurchases();

    // The store's notices.
    void OnInitialized();
    void OnInitializeFailed(StoreInitFailure error);
    PurchaseProcessing ProcessPurchase(const StorePurchase& args);
    void OnPurchaseFailed(const StoreProduct& product, PurchaseFailure failureReason);

    /// The listener the store is given: notices reach this purchaser, or the one on "ShopMenu" once
    /// this one is gone.
    StoreListener listener();

private:
    void showStorePrices();
    PurchaseProcessing receive(const StorePurchase& purchase);
    /// What ProcessPurchase grants, its settings added to batch rather than stored.
    PurchaseProcessing grant(const StorePurchase& args, Progress::Writes& batch);
    /// Grants args and stores it in one batch (with its transaction id when rememberId); when the
    /// batch cannot be stored, the counters are put back and the answer is Pending.
    PurchaseProcessing grantAndStore(const StorePurchase& args, bool rememberId);
};
