// The coin shop: tabs, power-ups for coins with the keep-one-coin rule, the popups, and store
// purchases granted through the purchaser, once, across runs.

#include "hero/Progress.h"
#include "ShopFixture.h"

namespace {

using P = PlayerManeger;

// Needs wrapping in std::string before a suffix is added, since two C strings can't be joined with
// +.
constexpr const char* powerUps = "Shop/Contents/PowerUps";

} // namespace

TEST_F(ShopFixture, OpeningShowsTheCoinPackTabWithTheStorePrices) {
    newRun();
    for (auto [tab, shown] : {std::pair{"Shop/Contents/PowerUps", false}, {"Shop/Contents/CoinPacks", true},
                              {"Shop/Contents/Specials", false}})
        EXPECT_EQ(at(tab)->activeSelf(), shown) << tab;
    // The button of the open tab is the one that can't be pressed, so the two buttons swap roles
    // when the tab changes below.
    EXPECT_FALSE(at("Shop/Tabs/CoinsTab")->getComponent<Button>()->interactable);
    EXPECT_TRUE(at("Shop/Tabs/PowerUpsTab")->getComponent<Button>()->interactable);
    EXPECT_EQ(purchaser->a, 1);
    // Pack2 shows the second product of the fixture's configuration and Pack3 the third. The next
    // label is read while its tab is hidden, so prices are filled in for tabs that have not been
    // opened yet.
    EXPECT_EQ(textAt("Shop/Contents/CoinPacks/Pack2/Buy/Price"), "$3.99");
    EXPECT_EQ(textAt("Shop/Contents/CoinPacks/Pack3/Title"), "Chest");
    EXPECT_EQ(textAt("Shop/Contents/Specials/NoAds/Buy/Price"), "$2.99");
    // Power-ups cost coins, so this price does not come from the store's product list.
    EXPECT_EQ(textAt(std::string(powerUps) + "/Magnet/Price"), "50");

    press(at("Shop/Tabs/PowerUpsTab"));
    EXPECT_TRUE(at(powerUps)->activeSelf());
    EXPECT_FALSE(at("Shop/Contents/CoinPacks")->activeSelf());
    EXPECT_FALSE(at("Shop/Tabs/PowerUpsTab")->getComponent<Button>()->interactable);
    // A number without a tab is ignored and leaves the open tab as it was.
    shop->SwitchTabs(4); // nothing
    EXPECT_TRUE(at(powerUps)->activeSelf());

    AdsControl::NoADS = true;
    // With the flag set, a switch to a tab is enough to hide the item.
    shop->SwitchTabs(2);
    EXPECT_FALSE(at("Shop/Contents/Specials/NoAds")->activeSelf());
}

TEST_F(ShopFixture, PowerUpsAreBoughtOnlyWhenACoinIsLeftOver) {
    struct Case {
        int coins, magnets;
        // Magnets cost 50 each. Three cost 150: with 151 coins one is left and the purchase goes
        // through, with 150 none would be left and it is refused. With no magnets chosen the total
        // is 0 and nothing is bought.
        bool bought;
    } cases[] = {{151, 3, true}, {150, 3, false}, {100, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << " coins, " << c.magnets << " magnets");
        Prefs::DeleteAll();
        // The balance is read from the preferences when a run starts, so the order matters: empty
        // them, reset the statics, store the coins, then start.
        resetPlayerManeger();
        Prefs::SetInt("Total_Coins", c.coins);
        newRun();
        press(at("Shop/Tabs/PowerUpsTab"));
        for (int i = 0; i < c.magnets; ++i)
            press(at(std::string(powerUps) + "/Magnet/Counter/Plus"));
        EXPECT_EQ(textAt(std::string(powerUps) + "/Magnet/Counter/CountBox/Count"), std::to_string(c.magnets));
        EXPECT_EQ(textAt(std::string(powerUps) + "/Total/Value"), std::to_string(50 * c.magnets));
        shop->BuyPowerUps();
        int spent = c.bought ? 50 * c.magnets : 0;
        EXPECT_EQ(P::TotalCoins, c.coins - spent);
        EXPECT_EQ(Prefs::GetInt("Total_Coins"), c.coins - spent);
        EXPECT_EQ(Prefs::GetInt("TotalMagnets"), c.bought ? c.magnets : 0);
        // The preferences were emptied for this case, so the counter holds this purchase alone:
        // 150 or 0.
        EXPECT_EQ(Prefs::GetInt("Coin_Spent"), spent) << "the spent counter rises by the price";
        EXPECT_EQ(at("PurchaseResult")->activeSelf(), c.bought);
        if (c.bought) {
            EXPECT_EQ(textAt("PurchaseResult/Card/Message"), "Purchase Successful");
        }
        // An empty choice brings up neither the result nor the notice; only a choice that costs
        // too much does.
        EXPECT_EQ(at("Shop/NotEnoughCoins")->activeSelf(), !c.bought && c.magnets > 0);
        // After a refusal the choice is kept, so the total stays at 150 in the second case.
        EXPECT_EQ(shop->TotalPrice, c.bought ? 0 : 50 * c.magnets) << "a purchase resets the choice";
        EXPECT_EQ(textAt("Shop/Header/Coins"), std::to_string(c.coins - spent));
    }
}

TEST_F(ShopFixture, CountsGoDownToZeroOnlyAndPopupsCloseTheNotice) {
    newRun();
    // Taking away from a count of 0 must move neither the count nor the total below 0.
    shop->MinusCount(1);
    EXPECT_EQ(shop->Temp2x, 0);
    EXPECT_EQ(shop->TotalPrice, 0);
    shop->AddCount(1);
    shop->AddCount(3);
    shop->AddCount(3);
    // Kind 1 is the doubler at 40 coins and kind 3 the shield at 60, so one and two of them make
    // 160. Taking one shield back leaves 100.
    EXPECT_EQ(shop->TotalPrice, 40 + 2 * 60);
    shop->MinusCount(3);
    EXPECT_EQ(shop->TempShield, 1);
    EXPECT_EQ(shop->TotalPrice, 40 + 60);
    EXPECT_EQ(textAt(std::string(powerUps) + "/Shield/Counter/CountBox/Count"), "1");

    shop->BuyPowerUps(); // no coins: the notice
    ASSERT_TRUE(at("Shop/NotEnoughCoins")->activeSelf());
    // The notice's own button does three things at once: it closes the notice, opens the coin
    // packs and clears the choice, so the total falls back to 0.
    press(at("Shop/NotEnoughCoins/Card/CoinPacks"));
    EXPECT_FALSE(at("Shop/NotEnoughCoins")->activeSelf());
    EXPECT_TRUE(at("Shop/Contents/CoinPacks")->activeSelf());
    EXPECT_EQ(shop->TotalPrice, 0);

    // In a level the header's way out of the shop is off.
    shop->handlePopupIngame(1);
    for (const char* b : {"Shop/Header/FreeCoins", "Shop/Header/Upgrades", "Shop/Header/Rate"})
        EXPECT_FALSE(at(b)->getComponent<Button>()->interactable) << b;
    // No offerwall here: the shop says so.
    shop->FreeCoins();
    EXPECT_TRUE(at("PurchaseResult")->activeSelf());
    EXPECT_EQ(textAt("PurchaseResult/Card/Message"), "Offerwall Not Available. Please Try Again Later.");

    // Closed and opened again from a menu, they are back.
    ShopScreen::TrigerShop(shop->panel());
    // The same call closes an open shop and opens a closed one, so the pair ends with the panel
    // shown. Opening it this way undoes the in-level restriction.
    ShopScreen::TrigerShop(shop->panel());
    EXPECT_TRUE(shop->panel()->activeSelf());
    for (const char* b : {"Shop/Header/FreeCoins", "Shop/Header/Rate"})
        EXPECT_TRUE(at(b)->getComponent<Button>()->interactable) << b;
}

// Calls the purchaser directly, without dialog or ledger, so only the step from product id to
// grant is under test. Ids that grant nothing are still answered with Complete.
TEST_F(ShopFixture, ProcessPurchaseGrantsByProduct) {
    struct Case {
        std::string id;
        int coins, purchases;
        bool noAds;
    } cases[] = {
        {"com.treetopworks.canopyquest.coins1000", 1000, 1, false},
        {"com.treetopworks.canopyquest.coins5000", 5000, 1, false},
        {"com.treetopworks.canopyquest.coins10000", 10000, 1, false},
        {"nonconsumable", 0, 0, true},
        {"consumable", 0, 0, false},
        {"somebody.else", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Every case uses the transaction id "T1", and ids already granted are remembered in the
        // preferences. Without this, a later case would look like a purchase that had been granted
        // before.
        Prefs::DeleteAll();
        resetPlayerManeger();
        services.clear();
        AdsControl::NoADS = false;
        Prefs::SetInt("Total_Coins", 20);
        newRun();
        EXPECT_EQ(purchaser->ProcessPurchase({c.id, c.id, "T1", false}), PurchaseProcessing::Complete);
        EXPECT_EQ(P::TotalCoins, 20 + c.coins);
        EXPECT_EQ(Prefs::GetInt("Total_Coins"), 20 + c.coins);
        // Only coin packs raise the purchase count. The no-adverts item leaves it at 0, yet it
        // unlocks the first-purchase achievement just as a pack does.
        EXPECT_EQ(Prefs::GetInt("IAPPurchesed"), c.purchases);
        EXPECT_EQ(AdsControl::NoADS, c.noAds);
        EXPECT_EQ(Prefs::GetInt("NO_ADS"), c.noAds ? 1 : 0);
        EXPECT_EQ(services.isUnlocked("achievement_make_1st_purchase"), c.coins > 0 || c.noAds);
        EXPECT_EQ(at("Shop/Contents/Specials/NoAds")->activeSelf(), !c.noAds);
        EXPECT_EQ(textAt("Shop/Header/Coins"), std::to_string(20 + c.coins));
    }
}

TEST_F(ShopFixture, ACoinPackBoughtThroughTheDialogIsGrantedOnce) {
    Prefs::SetInt("Total_Coins", 7);
    newRun();
    press(at("Shop/Contents/CoinPacks/Pack2/Buy"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getComponent<StoreDialog>()->price, "$3.99");

    // Cancelled: nothing changes, the dialog goes.
    dialog()->getComponent<StoreDialog>()->cancel();
    frames(2);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(P::TotalCoins, 7);

    // The cancelled attempt must not block a second one for the same product.
    press(at("Shop/Contents/CoinPacks/Pack2/Buy"));
    ASSERT_NE(dialog(), nullptr);
    press(dialog()->transform().find("Card/Buttons/Buy")->gameObject());
    EXPECT_TRUE(dialog()->getComponent<StoreDialog>()->paying);
    EXPECT_EQ(P::TotalCoins, 7) << "not before the payment";
    // Covers the 0.5 s payment and leaves some frames for the notice and the grant.
    seconds(0.6);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(P::TotalCoins, 5007);
    EXPECT_EQ(Prefs::GetInt("IAPPurchesed"), 1);
    // An empty list means the store was told that the purchase is done. A pending entry would be
    // offered again at the next start.
    EXPECT_TRUE(store->ledger().entries(false).empty());
    // Gives a repeated delivery time to show up; the balance must not rise a second time.
    seconds(1);
    EXPECT_EQ(P::TotalCoins, 5007);
}

TEST_F(ShopFixture, APurchaseKilledMidWayIsGrantedOnceAtTheNextStart) {
    Prefs::SetInt("Total_Coins", 7);
    newRun(true);
    shop->buyIAPConsumable(1);
    // Confirms the open request by its serial, without going through the dialog's button.
    store->answer(store->askingSerial(), true);
    store->advance(1); // paid: the notice waits for the next frame...
    MainThreadQueue::clear(); // ...which never comes
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 7);

    // Clears the statics only. The preferences and the ledger on disk stay, and the next run finds
    // the paid purchase there: 7 + 5000 = 5007.
    resetPlayerManeger(); // a new process
    newRun(true);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 5007);
    EXPECT_EQ(Prefs::GetInt("IAPPurchesed"), 1);

    resetPlayerManeger();
    newRun(true);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 5007) << "granted once";

    // Killed after the grant but before the store heard back: acknowledged, not granted again.
    std::string tx = store->ledger().record("com.treetopworks.canopyquest.coins1000", "x");
    // Granted ids are kept in one string, separated by spaces, so the new id is appended to keep
    // the earlier one. The ledger still lists it as pending, but the next start finds it among the
    // granted ids: the balance stays at 5007 instead of rising to 6007, and the entry is cleared.
    Prefs::SetString(Progress::name(Progress::Key::GrantedPurchases), Prefs::GetString(Progress::name(Progress::Key::GrantedPurchases)) + " " + tx);
    resetPlayerManeger();
    newRun(true);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 5007);
    EXPECT_TRUE(store->ledger().entries(false).empty());
}

TEST_F(ShopFixture, TheNoAdsItemIsBoughtThroughTheDialogAndStaysHidden) {
    newRun();
    shop->SwitchTabs(3);
    press(at("Shop/Contents/Specials/NoAds/Buy"));
    ASSERT_NE(dialog(), nullptr);
    store->answer(store->askingSerial(), true);
    seconds(0.6);
    EXPECT_TRUE(AdsControl::NoADS);
    EXPECT_EQ(Prefs::GetInt("NO_ADS"), 1);
    // The item gives no coins, so the balance stays at its starting 0.
    EXPECT_EQ(P::TotalCoins, 0);
    EXPECT_FALSE(at("Shop/Contents/Specials/NoAds")->activeSelf());

    // The statics are not reset here, so this run begins with both the flag and the stored NO_ADS
    // set.
    newRun(); // the next opening keeps it hidden
    shop->SwitchTabs(3);
    EXPECT_FALSE(at("Shop/Contents/Specials/NoAds")->activeSelf());
}

TEST_F(ShopFixture, TheSecondPurchaserOnlyLogsWhatItHears) {
    Prefs::SetInt("Total_Coins", 20);
    newRun();
    auto* second = engine->createObject("Purchaser")->addComponent<IAP>();
    // Only lines logged from here on count, which leaves out those from the start of the run.
    Log::mark();
    // This component knows three generic ids and none of the shop's own products. It answers
    // Complete for all four, and the difference shows in the log alone.
    for (const char* id : {"consumable", "nonconsumable", "subscription", "com.treetopworks.canopyquest.coins5000"})
        EXPECT_EQ(second->ProcessPurchase({id, id, "T", false}), PurchaseProcessing::Complete);
    EXPECT_TRUE(Log::containsSinceMark("ProcessPurchase: PASS. Product: 'nonconsumable'"));
    EXPECT_TRUE(Log::containsSinceMark(
        "ProcessPurchase: FAIL. Unrecognized product: 'com.treetopworks.canopyquest.coins5000'"));
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 20);
    // Asks for the key and not its value, since a stored 0 would also mean that something was
    // written.
    EXPECT_FALSE(Prefs::HasKey("NO_ADS"));
    EXPECT_FALSE(AdsControl::NoADS);
}
