/*
 * Runs the coin shop on a panel whose parts are found by child index, through helpers that give
 * null for an absent child. SetShop is the common reset: it clears the chosen counts, binds the
 * row labels again and redraws prices and balance. AddCount and MinusCount then keep the Temp
 * counts and TotalPrice in step until BuyPowerUps spends them. The wallet is static in
 * PlayerManeger and filled from Progress by LoadWallet, and a listener on the coin total redraws
 * the balance through ShowBalance.
 */
#include "economy/ShopScreen.h"

#include "economy/IAPPurchaser.h"
#include "economy/LevelUpPopup.h"
#include "hero/PlayerManeger.h"
#include "level/LevelManeger.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "hero/Progress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AdsControl.h"
#include "services/IronSourceManager.h"
#include "shell/LevelScreen.h"
#include "shell/StartUp.h"

#include <string>

REFLECT_COMPONENT(ShopScreen) {
    t.field("PowerUpPrice", &ShopScreen::PowerUpPrice);
    t.field("MagnetAmount", &ShopScreen::MagnetAmount);
    t.field("Amount2x", &ShopScreen::Amount2x);
    t.field("ShieldAmount", &ShopScreen::ShieldAmount);
    t.field("PriceMagnet", &ShopScreen::PriceMagnet);
    t.field("Price2X", &ShopScreen::Price2X);
    t.field("PriceShield", &ShopScreen::PriceShield);
    t.field("IAP", &ShopScreen::IAP);
    t.field("IAPDiscription", &ShopScreen::IAPDiscription);
    t.field("TempMag", &ShopScreen::TempMag);
    t.field("Temp2x", &ShopScreen::Temp2x);
    t.field("TempShield", &ShopScreen::TempShield);
    t.field("TotalPrice", &ShopScreen::TotalPrice);
    t.field("Price", &ShopScreen::Price);
    t.field("IAPgo", &ShopScreen::IAPgo);
    t.field("CoinText", &ShopScreen::CoinText);
    t.field("MainCoinText", &ShopScreen::MainCoinText);
    t.field("SetIAP", &ShopScreen::SetIAP);
    t.field("PriceText", &ShopScreen::PriceText);
    t.handler("SetShop", &ShopScreen::SetShop);
    t.handler("SwitchTabs", &ShopScreen::SwitchTabs);
    t.handler("AddCount", &ShopScreen::AddCount);
    t.handler("MinusCount", &ShopScreen::MinusCount);
    t.handler("BuyPowerUps", &ShopScreen::BuyPowerUps);
    t.handler("handlePopup", &ShopScreen::handlePopup);
    t.handler("handlePopupIngame", &ShopScreen::handlePopupIngame);
    t.handler("buyIAPConsumable", &ShopScreen::buyIAPConsumable);
    t.handler("buyIAPNonConsumable", &ShopScreen::buyIAPNonConsumable);
    t.handler("HideItem", &ShopScreen::HideItem);
    t.handler("HeaderButton", &ShopScreen::HeaderButton);
    t.handler("CloseShop", &ShopScreen::CloseShop);
    t.handler("CloseMessage", &ShopScreen::CloseMessage);
    t.handler("FreeCoins", &ShopScreen::FreeCoins);
}

namespace {

using P = PlayerManeger;

/// The map's upgrade screen when it is open.
LevelUpPopup* upgradeScreenOpen() {
    LevelScreen* map = LevelScreen::instance.get();
    GameObject* screen = map ? map->LevelUpPop.get() : nullptr;
    // A screen switched on under an inactive parent does not count as open and gives null.
    return screen && screen->activeInHierarchy() ? screen->getComponent<LevelUpPopup>() : nullptr;
}

// Child indexes within the panel. The order of the children in the scene must match them, since no
// name is checked.
constexpr int headerChild = 2, tabButtonsChild = 3, contentsChild = 4;
// Child indexes within one power-up row, and within its counter.
constexpr int priceChild = 2, counterChild = 3, countBoxChild = 2;
constexpr int rows = 3; // 2x, magnet, shield

// Null and an index out of range both give null, so lookups can be nested: child(child(t, 2), 2)
// is null as soon as one step is absent.
Transform* child(Transform* t, int i) {
    return t && i >= 0 && i < t->childCount() ? t->getChild(i) : nullptr;
}

Text* labelOf(Transform* t) {
    return t ? t->gameObject()->getComponentInChildren<Text>(true) : nullptr;
}

// An unset label is passed over, so the drawing code need not check which labels exist.
void setText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

void show(GameObject* g, bool on) {
    if (g) g->setActive(on);
}

// The in-level power-up buttons show the new stocks. They belong to the level side, reached by
// their registered handler so that the shop does not depend on their code.
void refreshPowerUpButtons(GameObject* level) {
    // Both the type name and the handler name must match their registration letter for letter;
    // otherwise the buttons keep their old numbers and no error is logged. The search ends at the
    // first component of that type.
    for (const auto& c : level->components()) {
        Component& component = *c;
        const TypeInfo* type = Registry::byType(typeid(component));
        if (!type || type->name != "Miscellaneous") continue;
        if (const HandlerInfo* refresh = type->handler("SetPowerUpcontrols")) refresh->call(component, 0);
        return;
    }
}

} // namespace

GameObject* ShopScreen::panel() const {
    Transform* p = child(&gameObject()->transform(), 0);
    return p ? p->gameObject() : nullptr;
}

Transform* ShopScreen::panelChild(int index) const {
    GameObject* p = panel();
    return p ? child(&p->transform(), index) : nullptr;
}

GameObject* ShopScreen::noAdsItem() const {
    Transform* item = child(child(panelChild(contentsChild), 2), 2);
    return item ? item->gameObject() : nullptr;
}

// The notice is found as the last child, so a child added to the panel after it would be shown and
// hidden in its place.
GameObject* ShopScreen::notice() const {
    GameObject* p = panel();
    if (!p || p->transform().childCount() == 0) return nullptr;
    return p->transform().getChild(p->transform().childCount() - 1)->gameObject();
}

void ShopScreen::LoadWallet() {
    using Progress::Key;
    // A key the store lacks leaves its field alone, so a value already in memory is not reset to
    // 0. With Magnets stored as 3 and no Shields entry, TotalMagnets becomes 3 and TotalShields
    // stays as it was.
    auto take = [](Key key, int& field) {
        if (Progress::has(key)) field = Progress::get(key);
    };
    take(Key::TotalCoins, P::TotalCoins);
    take(Key::Purchases, P::IAPPurchesed);
    take(Key::CoinsSpent, P::CoinsSpent);
    take(Key::Magnets, P::TotalMagnets);
    take(Key::DoubleCoins, P::Total2x);
    take(Key::Shields, P::TotalShields);
}

void ShopScreen::start() {
    // Loaded before SetShop, which draws the balance from the static wallet.
    LoadWallet();
    IAPgo = true;
    SetShop();
    if (AdsControl::NoADS) show(noAdsItem(), false);
    SwitchTabs(2);
}

// Redraws from the wallet in memory, without reading the store again.
void ShopScreen::onEnable() {
    IAPgo = true;
    SetShop();
    SwitchTabs(2);
    if (IronSourceManager* iron = IronSourceManager::Instance()) iron->GetOfferwallCredits();
}

// Leaves the choice of tab to the caller. Those that want the coin packs call SwitchTabs(2)
// afterwards; BuyPowerUps does not, so the player stays on the tab in use.
void ShopScreen::SetShop() {
    // The message box is closed here, so a caller with something to say must call showMessage
    // after SetShop, not before it.
    show(child(&gameObject()->transform(), 1) ? child(&gameObject()->transform(), 1)->gameObject() : nullptr, false);
    TempMag = Temp2x = TempShield = 0;
    TotalPrice = 0;
    Transform* powerUps = child(panelChild(contentsChild), 0);
    // Both lists follow the row order 2x, magnet, shield, the same as PowerUpPrice; row r is item
    // r + 1 for countOf and priceOf.
    Ref<Text>* prices[rows] = {&Price2X, &PriceMagnet, &PriceShield};
    Ref<Text>* counts[rows] = {&Amount2x, &MagnetAmount, &ShieldAmount};
    for (int r = 0; r < rows; ++r) {
        // An absent row gives null labels, which setText skips later.
        Transform* row = child(powerUps, r);
        *prices[r] = labelOf(child(row, priceChild));
        *counts[r] = labelOf(child(child(child(row, counterChild), countBoxChild), 0));
    }
    // The upgrade screen lives on the level map only.
    if (Transform* upgrades = panelChild(headerChild) ? panelChild(headerChild)->find("Upgrades") : nullptr)
        upgrades->gameObject()->setActive(LevelScreen::instance.get() != nullptr);
    // All tab buttons go on first, so the loop after this has only to turn off the one whose
    // content is active.
    if (Transform* tabs = panelChild(tabButtonsChild))
        for (Button* b : tabs->gameObject()->getComponentsInChildren<Button>(true))
            b->interactable = true;
    // The shown tab keeps its highlight (its button off), also after a purchase.
    if (Transform* contents = panelChild(contentsChild))
        for (int i = 0; i < 3; ++i)
            if (Transform* c = child(contents, i); c && c->gameObject()->activeSelf())
                if (Transform* b = child(panelChild(tabButtonsChild), i))
                    if (auto* button = b->gameObject()->getComponent<Button>()) button->interactable = false;
    for (Ref<Text>* c : counts)
        setText(*c, "0");
    // Rows count from 0 and items from 1: row 1, the magnet, asks for priceOf(2), which reads
    // PowerUpPrice[1].
    for (int r = 0; r < rows; ++r)
        setText(*prices[r], std::to_string(priceOf(r + 1)));
    CoinText = labelOf(child(panelChild(headerChild), 0));
    showCoins();
    showTotal();
}

void ShopScreen::showTotal() {
    setText(PriceText, std::to_string(TotalPrice));
}

// An open panel is simply closed, with no reset. For opening, the wallet, the counts and the tab
// are prepared while the panel is still off, and it is switched on last.
void ShopScreen::TrigerShop(GameObject* shop) {
    if (!shop) return;
    if (shop->activeSelf()) {
        shop->setActive(false);
        return;
    }
    Transform* parent = shop->transform().parent();
    ShopScreen* screen = parent ? parent->gameObject()->getComponent<ShopScreen>() : nullptr;
    if (screen) {
        LoadWallet();
        // A fresh choice at every opening; SetShop shows the balance.
        screen->SetShop();
        screen->SwitchTabs(2);
        // Outside a level the header leads out of the shop again (a game-over opening turns it off).
        if (Transform* header = screen->panelChild(headerChild))
            for (Button* b : header->gameObject()->getComponentsInChildren<Button>(true))
                b->interactable = true;
    } else {
        // The panel still opens in this case, but its counts, tab and balance stay as they were.
        Log::error(cat(shop->name, ": the shop panel's parent has no ShopScreen; opened as it is"));
    }
    shop->setActive(true);
}

// Looks the label up itself because the balance_ listener can call this at a coin change without a
// SetShop just before it.
void ShopScreen::ShowBalance() {
    CoinText = labelOf(child(panelChild(headerChild), 0));
    showCoins();
}

void ShopScreen::showCoins() {
    setText(CoinText, std::to_string(P::TotalCoins));
    setText(MainCoinText, std::to_string(P::TotalCoins));
    // The upgrade screen may wait under the shop (opened from its notice): its balance follows.
    if (LevelUpPopup* upgrade = upgradeScreenOpen()) setText(upgrade->TotalCoinsTag, std::to_string(P::TotalCoins));
}

// Tab numbers start at 1 and child indexes at 0: SwitchTabs(3) shows content 2 and turns off
// button 2, so the open tab cannot be pressed again.
void ShopScreen::SwitchTabs(int a) {
    if (a < 1 || a > 3) return;
    Transform* contents = panelChild(contentsChild);
    Transform* tabs = panelChild(tabButtonsChild);
    for (int i = 0; i < 3; ++i) {
        if (Transform* c = child(contents, i)) c->gameObject()->setActive(i == a - 1);
        if (Transform* b = child(tabs, i))
            if (auto* button = b->gameObject()->getComponent<Button>()) button->interactable = i != a - 1;
    }
    if (a == 2 && AdsControl::NoADS) show(noAdsItem(), false);
}

// Maps an item number to its counter. Null means the number is no item, and AddCount and
// MinusCount test for it before they write.
int* ShopScreen::countOf(int a) {
    return a == 1 ? &Temp2x : a == 2 ? &TempMag : a == 3 ? &TempShield : nullptr;
}

int ShopScreen::priceOf(int a) const {
    size_t i = size_t(a - 1); // 1 2x coins, 2 magnet, 3 shield: the order of PowerUpPrice
    // For a = 0 the cast has wrapped to a huge index, but the first test already refuses it. An
    // item beyond the end of PowerUpPrice costs 0.
    if (a < 1 || i >= PowerUpPrice.size()) return 0;
    return PowerUpPrice[i];
}

// The item must be 1 to 3: the counter is read without a null test, and a number other than 1 or 2
// selects the shield label. Both callers have checked it by then.
void ShopScreen::writeCount(int a) {
    const Ref<Text>& label = a == 1 ? Amount2x : a == 2 ? MagnetAmount : ShieldAmount;
    setText(label, std::to_string(*countOf(a)));
}

// Sets no upper limit; stock and balance are tested in BuyPowerUps. TotalPrice is a running sum:
// at prices of 100 for 2x and 150 for a magnet, one of each makes 250.
void ShopScreen::AddCount(int a) {
    int* count = countOf(a);
    if (!count) return;
    ++*count;
    writeCount(a);
    TotalPrice += priceOf(a);
    showTotal();
}

void ShopScreen::MinusCount(int a) {
    int* count = countOf(a);
    // Stopping at 0 before the price is taken off keeps TotalPrice equal to the sum of the chosen
    // units.
    if (!count || *count <= 0) return;
    --*count;
    writeCount(a);
    TotalPrice -= priceOf(a);
    showTotal();
}

void ShopScreen::BuyPowerUps() {
    // A total of 0 ends the call without a message or a notice.
    if (TotalPrice == 0) return;
    // The checks below read the static wallet, so it is brought up to date with the store first.
    LoadWallet();
    // A full stock takes no more, so the whole choice is refused before a coin is spent.
    struct Stock {
        int chosen, held;
        const char* name;
    } stocks[] = {{Temp2x, P::Total2x, "2x coins"}, {TempMag, P::TotalMagnets, "magnets"}, {TempShield, P::TotalShields, "shields"}};
    // Only chosen items are tested: a full magnet stock does not stop a purchase of shields alone.
    for (const Stock& s : stocks)
        if (s.chosen > 0 && s.held >= P::stockLimit) {
            Log::info(cat("ShopScreen: BuyPowerUps: ", s.name, " stock full at ", s.held, "; nothing bought"));
            showMessage("Stock full", cat("You already have ", s.held, " ", s.name, ". Use some before buying more."));
            return;
        }
    // The player keeps at least one coin.
    if (TotalPrice > 0 && P::TotalCoins - TotalPrice >= 1) {
        // The total and the Temp counts have to be used before SetShop, which sets them to 0 and
        // so also keeps the same choice from being bought again.
        Progress::spendCoins(TotalPrice);
        // AddPowerUp numbers the items differently from the shop: here 1 takes the magnets and 2
        // the 2x coins, while in countOf 1 is 2x and 2 is the magnet.
        P::AddPowerUp(1, TempMag);
        P::AddPowerUp(2, Temp2x);
        P::AddPowerUp(3, TempShield);
        // Without a level there are no in-level buttons to refresh.
        if (LevelManeger* level = LevelManeger::instance.get()) refreshPowerUpButtons(level->gameObject());
        SetShop();
        showMessage("Thank you", "Purchase Successful");
        return;
    }
    // With 500 coins a total of 499 was bought above and left 1; a total of 500 would leave 0 and
    // ends here.
    if (P::TotalCoins - TotalPrice <= 0) show(notice(), true);
}

void ShopScreen::handlePopup(int a) {
    switch (a) {
    case 1:
        SetShop();
        SwitchTabs(2);
        show(notice(), false);
        break;
    case 2:
        show(notice(), false);
        break;
    case 3:
    case 4: {
        // Only 3 prepares and opens the shop; 3 and 4 share the closing step below.
        if (a == 3) {
            SetShop();
            SwitchTabs(2);
            show(panel(), true);
        }
        // The upgrade screen's notice is the last child of that screen.
        LevelScreen* map = LevelScreen::instance.get();
        GameObject* upgrade = map ? map->LevelUpPop.get() : nullptr;
        // The count is tested first because the last child of an empty screen would have index -1.
        if (upgrade && upgrade->transform().childCount() > 0)
            upgrade->transform().getChild(upgrade->transform().childCount() - 1)->gameObject()->setActive(false);
        break;
    }
    default:
        break;
    }
}

void ShopScreen::handlePopupIngame(int a) {
    if (a == 1) {
        SetShop();
        SwitchTabs(2);
        // SetShop and SwitchTabs do not turn these buttons on again; TrigerShop does when it next
        // opens the shop.
        if (Transform* header = panelChild(headerChild))
            for (Button* b : header->gameObject()->getComponentsInChildren<Button>(true))
                b->interactable = false;
        show(notice(), false);
    } else if (a == 2) {
        show(notice(), false);
    } else if (a == 3) {
        show(panel(), true);
    }
}

// The purchaser must sit on this same object; without it the button does nothing.
void ShopScreen::buyIAPConsumable(int a) {
    if (auto* purchaser = getComponent<IAPPurchaser>()) purchaser->BuyConsumable(a);
}

void ShopScreen::buyIAPNonConsumable(int a) {
    if (auto* purchaser = getComponent<IAPPurchaser>()) purchaser->BuyNonConsumable(a);
}

void ShopScreen::HideItem() {
    // The item the opening and the coin-pack tab hide too: one no-ads item, hidden in one way.
    show(noAdsItem(), false);
}

void ShopScreen::HeaderButton(int a) {
    if (a == 1) {
        // The free-coins panel of whichever screen the shop is over.
        if (LevelScreen* map = LevelScreen::instance.get(); map && map->gameObject()->activeInHierarchy())
            map->ShowFreeLoader();
        else if (StartUp* menu = Engine::current().findObjectOfType<StartUp>())
            menu->ShowFreeLoader();
    } else if (a == 2) {
        // With no active map the call ends before the panel is closed, so the shop stays open.
        LevelScreen* map = LevelScreen::instance.get();
        if (!map || !map->gameObject()->activeInHierarchy()) return;
        show(panel(), false);
        // Opened from the upgrade screen's notice, the screen is under the shop already; the
        // map's toggle would close it.
        if (!upgradeScreenOpen()) map->TrigerPowerupSettings();
    } else if (a == 3) {
        if (AdsControl* ads = AdsControl::Instance()) ads->RateMyGame();
    }
}

void ShopScreen::CloseShop() {
    // The notice keeps its own active flag while the panel is hidden, and neither SetShop nor
    // TrigerShop clears it, so without this line it would be up again at the next opening.
    show(notice(), false);
    show(panel(), false);
}

void ShopScreen::CloseMessage() {
    if (Transform* message = child(&gameObject()->transform(), 1)) message->gameObject()->setActive(false);
}

void ShopScreen::FreeCoins() {
    IronSourceManager* iron = IronSourceManager::Instance();
    // Credits are asked for even when no offerwall can be shown.
    if (iron) iron->GetOfferwallCredits();
    if (iron && iron->isOfferwallAvailable()) {
        iron->ShowIronSourceOfferwall();
        return;
    }
    // Reached both when there is no manager and when it has no offerwall to show.
    showMessage("Free coins", "Offerwall Not Available. Please Try Again Later.");
}

// The shop's message box (the shop object's child 1): its card holds the title and the message.
void ShopScreen::showMessage(const std::string& title, const std::string& text) {
    Transform* message = child(&gameObject()->transform(), 1);
    if (!message) return;
    // The texts are set before the box is shown. An absent label is skipped and the box still
    // opens.
    if (Text* t = labelOf(message->find("Card/Title"))) t->text = title;
    if (Text* t = labelOf(message->find("Card/Message"))) t->text = text;
    message->gameObject()->setActive(true);
}
