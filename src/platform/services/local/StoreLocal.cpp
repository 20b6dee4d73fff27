/*
 * Runs the simulated store on its own clock, which moves only in advance. initialize and answer
 * set due times, and advance calls finishInitialize or finishPayment once those have passed. A
 * purchase goes from Idle to Asking to Paying, is recorded in the ledger and posted to the
 * listener; the listener's answer either finishes the ledger entry or parks its id in pending_
 * until confirmPendingPurchase. The sets queued_ and pending_ together keep an unfinished entry
 * from being delivered twice.
 */
#include "platform/services/local/StoreLocal.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/services/ServicesConfig.h"
#include "platform/services/local/StoreDialog.h"
#include "platform/services/local/StoreLedger.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t maxProducts = 100;
constexpr size_t maxIdBytes = 200;

// A missing value gives the fallback as it is; one out of range is logged and moved to the nearer
// bound. With 0..600, a configured 700 becomes 600 and -1 becomes 0.
double number(const std::string& path, double fallback, double lo, double hi) {
    if (!ServicesConfig::has(path)) return fallback;
    double v = ServicesConfig::getNumber(path, fallback);
    // Written as a negation so that NaN, for which both comparisons are false, is caught too.
    // std::clamp would hand NaN back, hence the fallback for it.
    if (!(v >= lo && v <= hi)) {
        double kept = std::isnan(v) ? fallback : std::clamp(v, lo, hi);
        Log::error(cat(ServicesConfig::source(), ": /", path, ": ", v, " is outside ", lo, "..", hi, "; using ", kept));
        return kept;
    }
    return v;
}

// Leaves out untouched when no name matches, so callers may read it only after a true result.
bool initFailureFromName(const std::string& name, StoreInitFailure& out) {
    for (StoreInitFailure f : {StoreInitFailure::PurchasingUnavailable, StoreInitFailure::NoProductsAvailable,
                               StoreInitFailure::AppNotKnown})
        if (name == toString(f)) {
            out = f;
            return true;
        }
    return false;
}

// An empty id for this store counts as none, and the game's own id is used instead.
std::string storeIdOf(const ProductDefinition& d, const std::string& store) {
    auto it = d.storeIds.find(store);
    return it != d.storeIds.end() && !it->second.empty() ? it->second : d.id;
}

} // namespace

LocalStoreSettings LocalStoreSettings::fromConfig() {
    LocalStoreSettings s;
    if (ServicesConfig::has("store/name")) s.name = ServicesConfig::getString("store/name", s.name);
    s.initSeconds = number("store/initSeconds", s.initSeconds, 0, 600);
    s.purchaseSeconds = number("store/purchaseSeconds", s.purchaseSeconds, 0, 600);
    // Limited to 1000000 before the cast, so the value fits an int; a fraction is cut off, 2.7
    // becoming 2.
    s.failPurchases = int(number("store/failPurchases", s.failPurchases, 0, 1000000));
    if (ServicesConfig::has("store/restoreSupported"))
        s.restoreSupported = ServicesConfig::getBool("store/restoreSupported", s.restoreSupported);
    if (ServicesConfig::has("store/currency")) s.currency = ServicesConfig::getString("store/currency", s.currency);
    if (ServicesConfig::has("store/failInit")) {
        std::string f = ServicesConfig::getString("store/failInit", "");
        // Only the check matters here: the name is kept as text, and finishInitialize turns it
        // into the enum value again.
        StoreInitFailure ignored;
        if (f.empty() || initFailureFromName(f, ignored))
            s.failInit = f;
        else
            Log::error(cat(ServicesConfig::source(), ": /store/failInit: \"", f,
                           "\" is not PurchasingUnavailable, NoProductsAvailable or AppNotKnown; ignored"));
    }
    // Without a list the store has nothing on sale.
    if (!ServicesConfig::has("store/products")) return s;
    JsonValue list = JsonValue::parse(ServicesConfig::getJson("store/products"));
    if (!list.isArray()) {
        Log::error(cat(ServicesConfig::source(), ": /store/products: expected a list of products, found ", list.dump()));
        return s;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        JsonValue p = list[i];
        std::string id = p["id"].asString();
        // The fallback of -1 fails the range check below, so an entry without a usable price is
        // skipped instead of being sold for 0.
        double price = p["price"].asDouble(-1);
        if (id.empty() || id.size() > maxIdBytes || !p["priceText"].isString() || !p["title"].isString() ||
            !(price >= 0 && price <= 10000)) {
            Log::error(cat(ServicesConfig::source(), ": /store/products", p.path(),
                           ": a product needs an \"id\", a \"title\", a \"priceText\" and a \"price\" from 0 to "
                           "10000, found ",
                           p.dump(), "; skipped"));
            continue;
        }
        // Comes after the validity check, so skipped entries do not use up the limit, and the
        // error is logged only when a further valid product turns up.
        if (s.products.size() == maxProducts) {
            Log::error(cat(ServicesConfig::source(), ": /store/products: only the first ", maxProducts, " are sold"));
            break;
        }
        s.products.push_back({id, p["title"].asString(), p["description"].asString(), p["priceText"].asString(),
                              price, p["available"].asBool(true)});
    }
    return s;
}

LocalStore::LocalStore(LocalStoreSettings settings, std::unique_ptr<PurchaseLedger> ledger)
    : settings_(std::move(settings)), ledger_(std::move(ledger)), self_(std::make_shared<LocalStore*>(this)) {
    if (!ledger_) {
        ledger_ = std::make_unique<PurchaseLedger>();
        ledger_->openInMemory();
    }
}

// Queued tasks share the cell behind self_. Clearing it makes those that run later do nothing.
LocalStore::~LocalStore() {
    *self_ = nullptr;
    closeDialog();
}

// Every notice goes through the main-thread queue, so none runs inside the call that caused it, and
// none reaches a store that has gone meanwhile.
void LocalStore::post(std::function<void(LocalStore&)> task) {
    // The task captures the shared cell and not this, because it may run after the store has been
    // destroyed.
    std::shared_ptr<LocalStore*> self = self_;
    MainThreadQueue::post([self, task = std::move(task)] {
        if (LocalStore* s = *self) task(*s);
    });
}

void LocalStore::initialize(const std::vector<ProductDefinition>& catalogue, StoreListener listener) {
    // Repeated calls while one is under way (a catalogue built up step by step) end in one notice,
    // with the last catalogue.
    catalogue_ = catalogue;
    // Notices read listener_ when they run, so those already queued go to the new listener.
    listener_ = std::move(listener);
    initializing_ = true;
    // Each call starts the wait anew: with 0.5 seconds, calls at clock 1.0 and 1.3 lead to one
    // finish, at 1.8.
    initAt_ = clock_ + settings_.initSeconds;
}

void LocalStore::finishInitialize() {
    initializing_ = false;
    StoreInitFailure reason;
    // A simulated failure returns before products_ is touched.
    if (!settings_.failInit.empty() && initFailureFromName(settings_.failInit, reason)) {
        Log::info(cat("store ", name(), ": initialisation fails (simulated): ", toString(reason)));
        post([reason](LocalStore& s) {
            if (s.listener_.initializeFailed) s.listener_.initializeFailed(reason);
        });
        return;
    }
    products_.clear();
    for (const ProductDefinition& d : catalogue_) {
        StoreProduct p;
        p.definition = d;
        p.storeSpecificId = storeIdOf(d, name());
        p.isoCurrencyCode = settings_.currency;
        // The settings list products by store-specific id, so that is what is compared, not the
        // game's id. If an id is listed twice, the first entry wins.
        auto sold = std::find_if(settings_.products.begin(), settings_.products.end(),
                                 [&](const LocalStoreSettings::Product& s) { return s.id == p.storeSpecificId; });
        if (sold != settings_.products.end()) {
            p.localizedPriceString = sold->priceText;
            p.localizedTitle = sold->title;
            p.localizedDescription = sold->description;
            p.localizedPrice = sold->price;
            p.availableToPurchase = sold->available;
        } else {
            Log::info(cat("store ", name(), ": ", p.storeSpecificId, " is not in the store's catalogue"));
        }
        products_.push_back(std::move(p));
    }
    bool anySold = std::any_of(products_.begin(), products_.end(), [](auto& p) { return p.availableToPurchase; });
    if (!anySold) {
        post([](LocalStore& s) {
            if (s.listener_.initializeFailed) s.listener_.initializeFailed(StoreInitFailure::NoProductsAvailable);
        });
        return;
    }
    initialized_ = true;
    // Must come before deliverUnfinished, which skips ids in pending_. Purchases the game left
    // pending are thus offered again, while those in queued_ are still on their way and stay
    // there.
    pending_.clear();
    post([](LocalStore& s) {
        if (s.listener_.initialized) s.listener_.initialized();
    });
    deliverUnfinished();
}

void LocalStore::setListener(StoreListener listener) {
    listener_ = std::move(listener);
    pending_.clear(); // what the old listener kept pending goes to the new one
    // Before initialisation nothing is sent; finishInitialize delivers the unfinished purchases
    // then.
    if (initialized_) deliverUnfinished();
}

// Unfinished purchases of earlier runs (or of a listener that went away) go to the listener again.
void LocalStore::deliverUnfinished() {
    for (const PurchaseLedger::Entry& e : ledger_->entries(false)) {
        if (queued_.count(e.transactionId) || pending_.count(e.transactionId)) continue;
        // The mark lasts until deliver runs. Without it, a setListener call before the queue is
        // emptied would post the same purchase a second time.
        queued_.insert(e.transactionId);
        StorePurchase p{e.productId, e.storeSpecificId, e.transactionId, false};
        Log::info(cat("store ", name(), ": unfinished purchase ", e.transactionId, " of ", e.productId,
                      " delivered again"));
        post([p](LocalStore& s) { s.deliver(p); });
    }
}

void LocalStore::deliver(const StorePurchase& purchase) {
    // Erased before the listener check, so a purchase that finds no listener can be posted again
    // by a later deliverUnfinished.
    queued_.erase(purchase.transactionId);
    if (!listener_.processPurchase) {
        Log::info(cat("store ", name(), ": no listener for purchase ", purchase.transactionId, "; kept unfinished"));
        return;
    }
    // The id enters pending_ only after this call returns, so the listener must not confirm the
    // purchase from inside processPurchase; it would not be found there yet.
    PurchaseProcessing answer = listener_.processPurchase(purchase);
    if (purchase.restored) return; // restored ones were finished long ago
    if (answer == PurchaseProcessing::Complete)
        ledger_->finish(purchase.transactionId);
    else
        pending_.insert(purchase.transactionId);
}

void LocalStore::confirmPendingPurchase(const std::string& transactionId) {
    // erase returns the number of ids removed, so a second confirmation of the same purchase ends
    // here with an error and does not reach the ledger.
    if (!pending_.erase(transactionId)) {
        Log::error(cat("store ", name(), ": confirmPendingPurchase: ", transactionId, " is not pending"));
        return;
    }
    ledger_->finish(transactionId);
}

// Accepts the game's id or the store's. The pointer leads into products_, which finishInitialize
// rebuilds, so it must not be kept beyond that.
const StoreProduct* LocalStore::product(const std::string& id) const {
    if (!initialized_) return nullptr;
    for (const StoreProduct& p : products_)
        if (p.definition.id == id || p.storeSpecificId == id) return &p;
    return nullptr;
}

// An unknown id gives a stand-alone product carrying that id in both fields, so a failure notice
// can still name what was asked for.
StoreProduct LocalStore::describe(const std::string& productId) const {
    if (const StoreProduct* p = product(productId)) return *p;
    StoreProduct p;
    p.definition.id = productId;
    p.storeSpecificId = productId;
    return p;
}

void LocalStore::fail(const std::string& productId, PurchaseFailure reason) {
    // Copied now, because products_ may have been rebuilt by the time the task runs.
    StoreProduct p = describe(productId);
    post([p, reason](LocalStore& s) {
        if (s.listener_.purchaseFailed) s.listener_.purchaseFailed(p, reason);
    });
}

void LocalStore::initiatePurchase(const std::string& productId) {
    const StoreProduct* p = product(productId);
    if (!initialized_) return fail(productId, PurchaseFailure::PurchasingUnavailable);
    // Checked before availability, so while one purchase is open, a request for any product
    // reports ExistingPurchasePending, even if that product is not on sale.
    if (stage_ != Stage::Idle) return fail(productId, PurchaseFailure::ExistingPurchasePending);
    if (!p || !p->availableToPurchase) return fail(productId, PurchaseFailure::ProductUnavailable);
    stage_ = Stage::Asking;
    // Numbers start at 1, leaving 0 to mean no purchase in askingSerial. answer uses the number to
    // ignore a reply from an earlier dialog.
    ++serial_;
    // The caller may have passed the store's id; from here on the game's id is used.
    buying_ = p->definition.id;
    StoreDialogContent c;
    c.store = name();
    c.serial = serial_;
    c.productId = buying_;
    c.title = p->localizedTitle;
    c.description = p->localizedDescription;
    c.price = p->localizedPriceString;
    closeDialog();
    dialog_ = StoreDialog::open(c);
    Log::info(cat("store ", name(), ": asking the player to buy ", p->storeSpecificId, " for ", c.price));
}

void LocalStore::answer(uint64_t serial, bool buy) {
    // Once Buy is accepted the stage is Paying, so a second click or a late Cancel has no effect.
    if (stage_ != Stage::Asking || serial != serial_) return;
    if (!buy) {
        stage_ = Stage::Idle;
        closeDialog();
        Log::info(cat("store ", name(), ": the player cancelled buying ", buying_));
        fail(buying_, PurchaseFailure::UserCancelled);
        return;
    }
    stage_ = Stage::Paying;
    paidAt_ = clock_ + settings_.purchaseSeconds;
    // The payment does not depend on the dialog: if that has gone, only the display is skipped.
    if (GameObject* g = dialog_.get())
        if (auto* d = g->getComponent<StoreDialog>()) d->showPaying();
}

void LocalStore::finishPayment() {
    // Idle again before any notice is posted, so the listener can start the next purchase from
    // within it.
    stage_ = Stage::Idle;
    closeDialog();
    std::string id = buying_;
    // Declined payments count too. With failPurchases at 2, payments 1 and 2 are declined and the
    // third goes through; with 0, none is declined.
    if (++payments_ <= settings_.failPurchases) {
        Log::info(cat("store ", name(), ": payment for ", id, " declined (simulated)"));
        return fail(id, PurchaseFailure::PaymentDeclined);
    }
    // A new catalogue may have arrived during the payment without this product; describe then uses
    // the id itself as the store's id.
    StoreProduct p = describe(id);
    // In the ledger, synced, before the game hears of it: a run killed from here on finds it at
    // the next start.
    std::string tx = ledger_->record(p.definition.id, p.storeSpecificId);
    if (tx.empty()) return fail(id, PurchaseFailure::Unknown);
    Log::info(cat("store ", name(), ": ", p.storeSpecificId, " bought, transaction ", tx));
    // The ledger already lists the purchase as unfinished, so it is marked before anything can
    // call deliverUnfinished and post it twice.
    queued_.insert(tx);
    StorePurchase purchase{p.definition.id, p.storeSpecificId, tx, false};
    post([purchase](LocalStore& s) { s.deliver(purchase); });
}

void LocalStore::restoreTransactions(std::function<void(bool ok)> done) {
    if (!initialized_ || !settings_.restoreSupported) {
        post([done](LocalStore&) {
            if (done) done(false);
        });
        return;
    }
    for (const PurchaseLedger::Entry& e : ledger_->entries(true)) {
        const StoreProduct* p = product(e.productId);
        // Skips consumables and products no longer in the catalogue.
        if (!p || p->definition.type != ProductType::NonConsumable) continue;
        // The final true marks it as restored, which makes deliver ignore the listener's answer
        // and leave the ledger alone.
        StorePurchase purchase{e.productId, e.storeSpecificId, e.transactionId, true};
        post([purchase](LocalStore& s) { s.deliver(purchase); });
    }
    // Posted after the purchases, so the result is queued behind them.
    post([done](LocalStore&) {
        if (done) done(true);
    });
}

void LocalStore::advance(double seconds) {
    // The negated test refuses NaN as well as negative steps; a NaN added to clock_ would stay
    // there and no due time would ever be reached.
    if (!(seconds >= 0)) return;
    clock_ += seconds;
    // The tolerance absorbs rounding in the summed steps: ten steps of 0.1 give
    // 0.9999999999999999, which must still reach a due time of 1.
    if (initializing_ && initAt_ <= clock_ + 1e-9) finishInitialize();
    // Runs after initialisation, so when both fall due in one step the payment sees the new
    // catalogue.
    if (stage_ == Stage::Paying && paidAt_ <= clock_ + 1e-9) finishPayment();
}

// Without a dialog this only resets the reference, so callers need not check first.
void LocalStore::closeDialog() {
    if (GameObject* g = dialog_.get()) {
        g->setActive(false);
        if (Engine::exists()) Destroy(g);
    }
    dialog_.reset();
}
