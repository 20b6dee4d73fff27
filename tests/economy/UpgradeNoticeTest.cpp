// The upgrade screen's not-enough-coins notice on the map, with the shipped shop beside it: its
// coins button opens the shop over the screen and keeps the choice, its close button only closes.

#include "ShopFixture.h"

#include "economy/LevelUpPopup.h"
#include "level/Statemachine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "shell/LevelScreen.h"

namespace {

using P = PlayerManeger;

class UpgradeNotice : public ShopFixture {
protected:
    UpgradeNotice() {
        Prefs::SetInt("Total_Coins", 150);
        newRun();
        buildScene();
        GameObject* prefab = Resources::load("UI/UpgradeScreen");
        EXPECT_NE(prefab, nullptr);
        upgrade = engine->instantiate(prefab);
        screen = upgrade->getComponent<LevelUpPopup>();
        init->LevelUpPopup = upgrade;
        map = engine->createObject("LevelMap")->addComponent<LevelScreen>();
        map->LevelUpPop = upgrade;
        map->Shop = shop->panel();
        map->CoinText = engine->createObject("MapCoins");
        map->CoinText->addComponent<Text>();
        shop->panel()->setActive(false);
        frames(2);
        Statemachine::selectedState = GameState::InMap;
        map->TrigerPowerupSettings();
        frames(3);
        // A magnet second costs more than the balance.
        screen->UpgaradeMagnet(1);
        screen->LevelUP();
    }
    ~UpgradeNotice() override {
        Time::setTimeScale(1);
        Statemachine::selectedState = GameState::Playing;
        LevelScreen::instance.reset();
    }
    GameObject* notice() const { return upgrade->transform().getChild(upgrade->transform().childCount() - 1)->gameObject(); }
    GameObject* noticeButton(const char* name) const {
        Transform* t = notice()->transform().find(std::string("Card/") + name);
        EXPECT_NE(t, nullptr) << name;
        return t ? t->gameObject() : nullptr;
    }

    GameObject* upgrade = nullptr;
    LevelUpPopup* screen = nullptr;
    LevelScreen* map = nullptr;
};

TEST_F(UpgradeNotice, CoinsButtonOpensTheShopOnTheCoinPacksOverTheScreen) {
    ASSERT_TRUE(notice()->activeSelf());
    const int price = screen->TotalPrice;
    ASSERT_GT(price, 150);
    shop->SwitchTabs(1); // a tab left from an earlier visit
    press(noticeButton("GetCoins"));
    EXPECT_FALSE(notice()->activeSelf());
    EXPECT_TRUE(shop->panel()->activeInHierarchy());
    EXPECT_TRUE(at("Shop/Contents/CoinPacks")->activeSelf());
    EXPECT_FALSE(at("Shop/Contents/PowerUps")->activeSelf());
    EXPECT_EQ(textAt("Shop/Header/Coins"), "150");
    // The upgrade screen waits under the shop with nothing paid and the choice kept.
    EXPECT_TRUE(upgrade->activeSelf());
    EXPECT_EQ(screen->TotalPrice, price);
    EXPECT_EQ(screen->TempMagnet, P::MagnetDuration + 1);
    EXPECT_EQ(P::TotalCoins, 150);
}

// The way the notice offers: coins bought in the shop, back to the waiting screen, and the
// upgrade paid.
TEST_F(UpgradeNotice, CoinsBoughtInTheShopPayForTheWaitingUpgrade) {
    const int price = screen->TotalPrice;
    press(noticeButton("GetCoins"));
    press(at("Shop/Contents/CoinPacks/Pack1/Buy"));
    ASSERT_NE(dialog(), nullptr);
    press(dialog()->transform().find("Card/Buttons/Buy")->gameObject());
    seconds(0.6);
    EXPECT_EQ(P::TotalCoins, 1150);
    EXPECT_EQ(screen->TotalCoinsTag->text, "1150") << "the screen under the shop shows the new balance";
    shop->CloseMessage();

    // The header's upgrade button goes back to the screen rather than closing it.
    press(at("Shop/Header/Upgrades"));
    EXPECT_FALSE(shop->panel()->activeSelf());
    ASSERT_TRUE(upgrade->activeSelf());
    EXPECT_EQ(screen->TotalPrice, price);
    screen->LevelUP();
    EXPECT_FALSE(upgrade->activeSelf());
    EXPECT_EQ(P::TotalCoins, 1150 - price);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 1150 - price);
}

TEST_F(UpgradeNotice, CloseButtonOnlyClosesTheNotice) {
    press(noticeButton("Close"));
    EXPECT_FALSE(notice()->activeSelf());
    EXPECT_TRUE(upgrade->activeSelf());
    EXPECT_FALSE(shop->panel()->activeSelf());
    EXPECT_GT(screen->TotalPrice, 0);
}

} // namespace
