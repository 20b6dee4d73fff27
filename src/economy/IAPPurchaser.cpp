/*
 * Sells the shop's products through the store, shows the store's prices and grants what is bought.
 * start() either registers the catalogue or, if the store is already set up, takes over its
 * notices; listener() routes those to a purchaser that is alive. A delivered purchase passes
 * through receive(), which drops ids granted before, then grantAndStore(), which has grant()
 * collect the changes in one batch and applies it. The store hears Complete only once the batch is
 * stored; otherwise the counters are put back and it hears Pending. Transaction ids saved under
 * GrantedPurchases carry the memory of past grants from one run to the next.
 */
#include "economy/IAPPurchaser.h"

#include "economy/ShopScreen.h"
#include "hero/PlayerManeger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/GameServices.h"
#include "platform/services/ServicesConfig.h"
#include "hero/Progress.h"
#include "platform/ui/Text.h"
#include "services/AdsControl.h"
#include "services/GPGSIds.h"

#include <algorithm>
#include <sstream>

REFLECT_COMPONENT(IAPPurchaser) {
    t.staticField("AdsEnabled", &IAPPurchaser::AdsEnabled);
    t.field("IAP", &IAPPurchaser::IAP);
    t.field("IAPDiscription", &IAPPurchaser::IAPDiscription);
    t.staticField("kProductIDConsumable", &IAPPurchaser::kProductIDConsumable);
    t.staticField("kProductIDNonConsumable", &IAPPurchaser::kProductIDNonConsumable);
    t.staticField("kProductIDSubscription", &IAPPurchaser::kProductIDSubscription);
    t.field("obj", &IAPPurchaser::obj);
    t.field("ProductIDConsumable", &IAPPurchaser::ProductIDConsumable);
    t.field("ProductIDNonConsumable", &IAPPurchaser::ProductIDNonConsumable);
    t.staticField("kProductNameAppleSubscription", &IAPPurchaser::kProductNameAppleSubscription);
    t.staticField("kProductNameGooglePlaySubscription", &IAPPurchaser::kProductNameGooglePlaySubscription);
    t.staticField("IAPINIT", &IAPPurchaser::IAPINIT);
    t.staticField("IAP1", &IAPPurchaser::IAP1);
    t.staticField("IAP2", &IAPPurchaser::IAP2);
    t.staticField("IAP3", &IAPPurchaser::IAP3);
    t.staticField("IAP1Description1", &IAPPurchaser::IAP1Description1);
    t.staticField("IAP2Description2", &IAPPurchaser::IAP2Description2);
    t.staticField("IAP3Description3", &IAPPurchaser::IAP3Description3);
    t.field("a", &IAPPurchaser::a);
    t.handler("BuyConsumable", &IAPPurchaser::BuyConsumable);
    t.handler("BuyNonConsumable", &IAPPurchaser::BuyNonConsumable);
    t.handler("BuySubscription", &IAPPurchaser::BuySubscription);
    t.handler("RestorePurchases", &IAPPurchaser::RestorePurchases);
}

namespace {

using P = PlayerManeger;

// Position matches ProductIDConsumable: an id found at index 1 there pays 5000. Reordering one
// list without the other changes what a pack pays.
constexpr int coinPacks[] = {1000, 5000, 10000}; // coins of packs 1, 2, 3

// Looked up by object name on each call, so it follows scene changes. Null when there is no such
// object or it has no ShopScreen, which callers must test.
ShopScreen* shopOnMenu() {
    GameObject* menu = GameObject::Find("ShopMenu");
    return menu ? menu->getComponent<ShopScreen>() : nullptr;
}

// Reads the saved ids, oldest first. They are stored as one text split at whitespace, so empty
// text gives an empty list.
std::vector<std::string> grantedIds() {
    std::vector<std::string> out;
    std::istringstream in(Progress::text(Progress::Key::GrantedPurchases));
    for (std::string id; in >> id;)
        out.push_back(id);
    return out;
}

// Adds the id at the end and drops the oldest beyond grantedKept: with a limit of 3, A B C plus D
// becomes B C D. An id that has dropped out is no longer recognised as granted. The list goes into
// the caller's batch and is not stored until that is applied.
void rememberGranted(const std::string& id, Progress::Writes& batch) {
    std::vector<std::string> ids = grantedIds();
    ids.push_back(id);
    if (ids.size() > IAPPurchaser::grantedKept) ids.erase(ids.begin(), ids.end() - IAPPurchaser::grantedKept);
    std::string joined;
    for (const std::string& s : ids)
        joined += (joined.empty() ? "" : " ") + s;
    batch.setText(Progress::Key::GrantedPurchases, joined);
}

// Transaction ids are the store's; anything with a space would break the stored list.
bool storable(const std::string& id) {
    // An empty id is refused as well, since it would vanish when the list is read back.
    return !id.empty() && id.find_first_of(" \t\n\r") == std::string::npos;
}

// An index past the end or an empty reference is skipped, so a scene may wire fewer labels than
// there are products.
void setLabel(const std::vector<Ref<Text>>& labels, size_t i, const std::string& text) {
    if (i < labels.size())
        if (Text* t = labels[i].get()) t->text = text;
}

} // namespace

// Builds the callbacks the store keeps. Each one looks for its purchaser when it is called, not
// when it is made, because the scene may have changed in between.
StoreListener IAPPurchaser::listener() {
    Ref<IAPPurchaser> self = this;
    // A purchaser of a scene that has gone hands over to the one on the shop now in place.
    auto live = [self]() -> IAPPurchaser* {
        if (IAPPurchaser* p = self.get()) return p;
        GameObject* menu = GameObject::Find("ShopMenu");
        return menu ? menu->getComponent<IAPPurchaser>() : nullptr;
    };
    StoreListener l;
    l.initialized = [live] {
        if (IAPPurchaser* p = live()) p->OnInitialized();
    };
    l.initializeFailed = [live](StoreInitFailure e) {
        // The failure is logged even with no purchaser to receive it.
        if (IAPPurchaser* p = live()) p->OnInitializeFailed(e);
        else Log::error(cat("OnInitializeFailed InitializationFailureReason:", toString(e)));
    };
    l.processPurchase = [live](const StorePurchase& purchase) {
        IAPPurchaser* p = live();
        if (!p) {
            Log::info(cat("ProcessPurchase: no shop to grant ", purchase.productId, "; the store keeps it"));
            // Nothing has been granted at this point, so the purchase must stay open with the
            // store until a shop exists to take it.
            return PurchaseProcessing::Pending;
        }
        return p->receive(purchase);
    };
    l.purchaseFailed = [live](const StoreProduct& product, PurchaseFailure reason) {
        if (IAPPurchaser* p = live()) p->OnPurchaseFailed(product, reason);
    };
    return l;
}

void IAPPurchaser::start() {
    // Read before the catalogue below, whose subscription entry takes both names.
    kProductNameAppleSubscription = ServicesConfig::getString("store/subscriptionIds/AppleAppStore", "");
    kProductNameGooglePlaySubscription = ServicesConfig::getString("store/subscriptionIds/GooglePlay", "");
    Store& store = Store::current();
    // Registering again is needed only while the store has not answered. Afterwards
    // OnInitialized() is not awaited here, so the prices are shown directly.
    if (IsInitialized()) {
        // The store stays set up for the run; its notices now come here.
        store.setListener(listener());
        showStorePrices();
        return;
    }
    // The catalogue grows one product at a time, initialisation asked after each, as the store
    // library wants; the store answers once with the last catalogue.
    std::vector<ProductDefinition> catalogue;
    // With three packs and two no-ads items, initialize() is called six times, with lists of one
    // to six products. Each call passes a fresh listener that leads to this same component.
    for (const std::string& id : ProductIDConsumable) {
        catalogue.push_back({id, ProductType::Consumable, {}});
        store.initialize(catalogue, listener());
    }
    // No-ads items are sold as consumables: the grant, not the store, remembers them.
    for (const std::string& id : ProductIDNonConsumable) {
        catalogue.push_back({id, ProductType::Consumable, {}});
        store.initialize(catalogue, listener());
    }
    // Comes last, so the final call carries the whole catalogue.
    catalogue.push_back({kProductIDSubscription,
                         ProductType::Subscription,
                         {{"AppleAppStore", kProductNameAppleSubscription},
                          {"GooglePlay", kProductNameGooglePlaySubscription}}});
    store.initialize(catalogue, listener());
}

bool IAPPurchaser::IsInitialized() const {
    Store& store = Store::current();
    // Both handles must be set and the first must match the current store, so a handle kept from
    // another store does not count as ready.
    return m_StoreController != 0 && m_StoreExtensionProvider != 0 && m_StoreController == store.handle() &&
           store.isInitialized();
}

void IAPPurchaser::BuyConsumable(int i) {
    // The index comes from whoever calls the handler, so it is checked against the list, and a bad
    // one is logged with the object's name and the list size.
    if (i < 0 || size_t(i) >= ProductIDConsumable.size()) {
        Log::error(cat(gameObject()->name, ": IAPPurchaser.BuyConsumable(", i, "): ProductIDConsumable has ",
                       ProductIDConsumable.size(), " entries"));
        return;
    }
    // The 2 selects the purchase path of BuyProductID(); 1 would only copy prices.
    BuyProductID(ProductIDConsumable[size_t(i)], 2);
}

void IAPPurchaser::BuyNonConsumable(int i) {
    if (i < 0 || size_t(i) >= ProductIDNonConsumable.size()) {
        Log::error(cat(gameObject()->name, ": IAPPurchaser.BuyNonConsumable(", i, "): ProductIDNonConsumable has ",
                       ProductIDNonConsumable.size(), " entries"));
        return;
    }
    BuyProductID(ProductIDNonConsumable[size_t(i)], 2);
}

void IAPPurchaser::BuySubscription() {
    BuyProductID(kProductIDSubscription, 2);
}

// Fills the shop's three pack labels and this component's own labels from the store's product
// data. It makes no readiness check itself; its callers run it once the store has answered.
void IAPPurchaser::showStorePrices() {
    Store& store = Store::current();
    auto price = [&](const std::vector<std::string>& ids, size_t i) {
        // An index beyond the list or a product the store does not know gives an empty text, which
        // blanks the label instead of leaving an old price. The title lookup works the same way.
        const StoreProduct* p = i < ids.size() ? store.product(ids[i]) : nullptr;
        return p ? p->localizedPriceString : std::string();
    };
    auto title = [&](const std::vector<std::string>& ids, size_t i) {
        const StoreProduct* p = i < ids.size() ? store.product(ids[i]) : nullptr;
        return p ? p->localizedTitle : std::string();
    };
    // The shop set in obj is preferred; without one, a ShopScreen on this same object is used.
    // With neither, only the own labels below are filled.
    if (ShopScreen* shop = obj.get() ? obj.get() : getComponent<ShopScreen>())
        for (size_t i = 0; i < 3; ++i) {
            setLabel(shop->IAP, i, price(ProductIDConsumable, i));
            setLabel(shop->IAPDiscription, i, title(ProductIDConsumable, i));
        }
    // Own labels: 1 the third coin pack as the specials tab sells it, 2 the first no-ads item.
    setLabel(IAP, 1, price(ProductIDConsumable, 2));
    // The label index and the product index differ here: own label 1 shows pack index 2, the
    // 10000-coin one.
    setLabel(IAPDiscription, 1, title(ProductIDConsumable, 2));
    setLabel(IAP, 2, price(ProductIDNonConsumable, 0));
    setLabel(IAPDiscription, 2, title(ProductIDNonConsumable, 0));
}

// Does one of two jobs, chosen by b: 1 copies pack prices and titles into the static fields and
// refreshes the shop, ignoring productId; 2 buys productId. Other values do nothing, and both jobs
// need an initialised store.
void IAPPurchaser::BuyProductID(const std::string& productId, int b) {
    if (!IsInitialized()) {
        Log::trace("BuyProductID FAIL. Not initialized.");
        return;
    }
    Store& store = Store::current();
    if (b == 1) {
        // Overwrites both strings even when the product is missing, so no text from an earlier
        // call remains.
        auto copy = [&](size_t i, std::string& price, std::string& title) {
            const StoreProduct* p = i < ProductIDConsumable.size() ? store.product(ProductIDConsumable[i]) : nullptr;
            price = p ? p->localizedPriceString : "";
            title = p ? p->localizedTitle : "";
        };
        copy(0, IAP1, IAP1Description1);
        copy(1, IAP2, IAP2Description2);
        copy(2, IAP3, IAP3Description3);
        // Set after all six strings are filled and before SetShop(), so the shop does not run
        // against half-copied data.
        IAPINIT = true;
        if (ShopScreen* shop = getComponent<ShopScreen>()) shop->SetShop();
        return;
    }
    if (b != 2) return;
    // Labels are refreshed before the product is tested, so they are up to date even if the
    // purchase is then refused.
    showStorePrices();
    const StoreProduct* product = store.product(productId);
    if (!product || !product->availableToPurchase) {
        Log::trace("BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        return;
    }
    Log::trace(cat("Purchasing product asychronously: '", product->definition.id, "'"));
    // Only starts the purchase. Coins and flags change later, when the store delivers it to
    // receive().
    store.initiatePurchase(productId);
}

void IAPPurchaser::RestorePurchases() {
    if (!IsInitialized()) {
        Log::trace("RestorePurchases FAIL. Not initialized.");
        return;
    }
    Store& store = Store::current();
    if (!store.supportsRestore()) {
        Log::trace(cat("RestorePurchases FAIL. Not supported on this platform. Current = ", store.name()));
        return;
    }
    Log::trace("RestorePurchases started ...");
    // Captures nothing, so it does not matter whether this component still exists when it runs.
    // Restored purchases themselves arrive through the listener.
    store.restoreTransactions([](bool result) {
        Log::trace(cat("RestorePurchases continuing: ", result ? "True" : "False",
                      ". If no further messages, no purchases available to restore."));
    });
}

void IAPPurchaser::OnInitialized() {
    Log::trace("OnInitialized: PASS");
    // Must come before anything that asks IsInitialized(), which is false until both handles are
    // set.
    m_StoreController = m_StoreExtensionProvider = Store::current().handle();
    ++a;
    // The coin packs show the store's own prices from the moment it answers.
    showStorePrices();
}

void IAPPurchaser::OnInitializeFailed(StoreInitFailure error) {
    Log::error(cat("OnInitializeFailed InitializationFailureReason:", toString(error)));
}

// Entry point for purchases the store delivers, which may include one it delivered before. The id
// check comes before any grant. A purchase whose id cannot be stored skips the check, as it could
// not have been recorded.
PurchaseProcessing IAPPurchaser::receive(const StorePurchase& purchase) {
    if (storable(purchase.transactionId)) {
        std::vector<std::string> granted = grantedIds();
        if (std::find(granted.begin(), granted.end(), purchase.transactionId) != granted.end()) {
            Log::trace(cat("ProcessPurchase: ", purchase.transactionId, " was granted before; acknowledged only"));
            // Complete without a grant: the coins were stored along with this id, and the store
            // only needs to be told to stop delivering it.
            return PurchaseProcessing::Complete;
        }
    }
    ShopScreen::LoadWallet(); // the grant adds to what is stored, even before the game scene loaded it
    // The id is recorded only when it fits the list format and the purchase is not a restored one.
    return grantAndStore(purchase, storable(purchase.transactionId) && !purchase.restored);
}

// Grants directly, without the duplicate check, the wallet load or the recording of the id that
// receive() adds, so each call grants again.
PurchaseProcessing IAPPurchaser::ProcessPurchase(const StorePurchase& args) {
    return grantAndStore(args, false);
}

// Grants a purchase as all or nothing. The batch is filled by grant() and rememberGranted() and
// written by one apply(), and the answer from grant() is passed on only if that succeeds.
PurchaseProcessing IAPPurchaser::grantAndStore(const StorePurchase& args, bool rememberId) {
    // Taken before grant() runs, because it changes live values before anything is stored.
    const int coins = P::TotalCoins, purchases = P::IAPPurchesed;
    const bool noAds = AdsControl::NoADS;
    // The grant and the id that marks it granted are stored together: a run killed in between
    // would otherwise keep the coins without the id, and the purchase delivered again would pay twice.
    Progress::Writes batch;
    PurchaseProcessing answer = grant(args, batch);
    if (rememberId) rememberGranted(args.transactionId, batch);
    if (Progress::apply(batch)) return answer;
    // Nothing was stored: the counters go back, and the store, told the purchase is pending,
    // delivers it again.
    Log::error(cat("ProcessPurchase: the grant of '", args.productId, "' could not be stored; it stays pending"));
    // If IAPPurchesed was 4, grant() made it 5 and this sets it back to 4. Without that, the
    // repeated delivery would count the same purchase twice.
    P::TotalCoins = coins;
    P::IAPPurchesed = purchases;
    AdsControl::NoADS = noAds;
    // The shop may already have been redrawn with the granted values, so it is drawn again after
    // they are put back.
    if (ShopScreen* shop = shopOnMenu()) shop->SetShop();
    return PurchaseProcessing::Pending;
}

// Changes the live values and puts the lasting ones in the batch; storing them is the caller's
// job. The pack list and the fixed ids are tested separately, so an id found in both gets both
// treatments.
PurchaseProcessing IAPPurchaser::grant(const StorePurchase& args, Progress::Writes& batch) {
    const std::string& id = args.productId;
    auto pack = std::find(ProductIDConsumable.begin(), ProductIDConsumable.end(), id);
    if (pack != ProductIDConsumable.end()) {
        // Reported at once and not part of the batch, so putting the counters back does not take
        // it back.
        GameServices::current().reportAchievement(GPGSIds::achievement_make_1st_purchase, 100.0);
        size_t index = size_t(pack - ProductIDConsumable.begin());
        // The bound keeps the index inside coinPacks, so coins come only from the first three
        // entries of the list.
        if (index < 3) batch.earnCoins(coinPacks[index]);
        P::IAPPurchesed += 1;
        // Stores the count already raised above: a third purchase writes 3.
        batch.set(Progress::Key::Purchases, P::IAPPurchesed);
        if (ShopScreen* shop = shopOnMenu()) shop->SetShop();
    }
    if (id == kProductIDConsumable || id == kProductIDSubscription) {
        Log::trace(cat("ProcessPurchase: PASS. Product: '", id, "'"));
    } else if (id == kProductIDNonConsumable) {
        GameServices::current().reportAchievement(GPGSIds::achievement_make_1st_purchase, 100.0);
        // The batch entry keeps the choice for later runs, while the static flag below applies it
        // to this one.
        batch.set(Progress::Key::NoAds, 1);
        AdsControl::NoADS = true;
        if (ShopScreen* shop = shopOnMenu()) shop->HideItem();
    } else {
        Log::trace(cat("ProcessPurchase: FAIL. Unrecognized product: '", id, "'"));
    }
    // This answer is provisional: grantAndStore() replaces it with Pending if the batch cannot be
    // stored.
    return PurchaseProcessing::Complete;
}

// Only logs. Nothing is granted before the store delivers a purchase, so there is nothing to undo
// here. The id logged is the store's own one for the product.
void IAPPurchaser::OnPurchaseFailed(const StoreProduct& product, PurchaseFailure failureReason) {
    Log::trace(cat("OnPurchaseFailed: FAIL. Product: '", product.storeSpecificId,
                  "', PurchaseFailureReason: ", toString(failureReason)));
}
