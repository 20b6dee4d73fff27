#pragma once
// The coin shop ("ShopMenu", with IAPPurchaser beside it): three tabs, power-ups bought for coins
// (2x coins, magnet, shield), coin packs and the no-ads item bought from the app store. Every
// opening shows the coin-pack tab.
//
// Layout by position. The shop object: 0 the shop panel, 1 the purchase-result message. The panel:
// 2 the header (child 0 carries the coin label; its three buttons lead out of the shop and are
// switched off inside a level), 3 the three tab buttons, 4 the three tab contents, last the
// not-enough-coins notice. Each power-up row of tab 1 (2x, magnet, shield): child 2 the unit price
// label, child 3 the counter (its child 2 holds the count label as child 0). The third item of
// the third tab is the no-ads item.

#include "hero/Progress.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <string>
#include <vector>

class Text;

class ShopScreen : public Component {
public:
    std::vector<int> PowerUpPrice; // coins per unit: 0 2x coins, 1 magnet, 2 shield
    Ref<Text> MagnetAmount, Amount2x, ShieldAmount;
    Ref<Text> PriceMagnet, Price2X, PriceShield;
    std::vector<Ref<Text>> IAP; // price labels of coin packs 1, 2, 3
    std::vector<Ref<Text>> IAPDiscription;
    int TempMag = 0, Temp2x = 0, TempShield = 0;
    int TotalPrice = 0; // coins
    std::string Price;
    bool IAPgo = false;
    Ref<Text> CoinText;
    Ref<Text> MainCoinText;
    bool SetIAP = true;
    Ref<Text> PriceText; // shows TotalPrice

    void start() override;
    void onEnable() override;

    /// Resets the chosen counts and the total, redraws prices and the coin balance.
    void SetShop();
    /// Shows tab a (1 power-ups, 2 coin packs, 3 specials); other values do nothing.
    void SwitchTabs(int a);
    /// One unit more of item a (1 2x coins, 2 magnet, 3 shield).
    void AddCount(int a);
    /// One unit less of item a, when there is one.
    void MinusCount(int a);
    /// Buys the chosen power-ups when at least one coin is left over; else the not-enough notice.
    void BuyPowerUps();
    /// 1 reset to tab 2 and close the notice, 2 close the notice, 3 open the shop from the upgrade
    /// screen's notice, 4 close the upgrade screen's notice.
    void handlePopup(int a);
    /// In a level: 1 open on tab 2 with the header buttons off, 2 close the notice, 3 show the panel.
    void handlePopupIngame(int a);
    /// Coin pack a (an index into IAPPurchaser.ProductIDConsumable).
    void buyIAPConsumable(int a);
    /// No-ads item a (an index into IAPPurchaser.ProductIDNonConsumable).
    void buyIAPNonConsumable(int a);
    /// Hides the no-ads item once it is bought.
    void HideItem();
    /// Header buttons: 1 free coins, 2 the upgrade screen (map only), 3 rate the game.
    void HeaderButton(int a);
    /// The close button of the panel.
    void CloseShop();
    /// The OK button of the purchase-result message.
    void CloseMessage();
    /// The offerwall item of the specials tab.
    void FreeCoins();

    /// The shop buttons of the start menu and the map: closes an open shop panel (`shop`, child 0
    /// of "ShopMenu"), else opens it on the coin-pack tab with the balance shown.
    static void TrigerShop(GameObject* shop);
    /// Takes the coins, purchase count, coins spent and power-up stocks from the settings store
    /// where it holds them: the start menu runs before the game scene has loaded them.
    static void LoadWallet();

    /// Shows the coin balance in the shop's header and in MainCoinText.
    void ShowBalance();

    /// The shop panel (child 0), or null.
    GameObject* panel() const;

private:
    // Every change of the balance shows at once, whether the shop is open or waiting.
    Progress::Listening balance_ = Progress::listen(Progress::Key::TotalCoins, [this] { ShowBalance(); });
    Transform* panelChild(int index) const;
    GameObject* noAdsItem() const;
    GameObject* notice() const;
    void showCoins();
    void showTotal();
    void showMessage(const std::string& title, const std::string& text);
    void writeCount(int a);
    int* countOf(int a);
    int priceOf(int a) const;
};
