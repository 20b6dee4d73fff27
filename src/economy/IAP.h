#pragma once
// A second, simpler purchaser: it registers the three fixed product ids with the store and only
// logs what the store reports bought; it grants nothing. Nothing in the game calls it.

#include "platform/core/Component.h"
#include "platform/services/Store.h"

#include <cstdint>
#include <string>

class IAP : public Component {
public:
    static inline uint64_t m_StoreController = 0, m_StoreExtensionProvider = 0; // store handles
    static inline std::string kProductIDConsumable = "consumable";
    static inline std::string kProductIDNonConsumable = "nonconsumable";
    static inline std::string kProductIDSubscription = "subscription";
    static inline std::string kProductNameAppleSubscription, kProductNameGooglePlaySubscription;

    void start() override;

    void BuyConsumable();
    void BuyNonConsumable();
    void BuySubscription();
    void BuyProductID(const std::string& productId);
    bool IsInitialized() const;
    void RestorePurchases();

    void OnInitialized();
    void OnInitializeFailed(StoreInitFailure error);
    PurchaseProcessing ProcessPurchase(const StorePurchase& args);
    void OnPurchaseFailed(const StoreProduct& product, PurchaseFailure failureReason);
};
