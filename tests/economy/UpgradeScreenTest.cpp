// The upgrade screen on the map: opening prices and segments from the stored values, plus and
// minus with the running total, the commit with and without enough coins, closing.

#include "UpgradeFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using P = PlayerManeger;

// Checks how the upgrade screen turns button presses into a running price and then into stored
// values. A test opens the screen with openOnMap, changes its temporary values through the plus
// and minus handlers, and ends with LevelUP or reset. The chosen steps stay in the screen's Temp
// fields and TotalPrice until LevelUP pays for them. The stored values are statics that outlive a
// test, so the constructor sets them again, and the expected prices follow from those numbers.
class UpgradeOnMap : public UpgradeFixture {
protected:
    UpgradeOnMap() {
        P::MagnetDuration = 7;
        P::Duration2x = 5;
        P::ShieldDuration = 10;
        P::HammerDamage = 0;
        P::FireDamage = 2;
        powers->setPowerUps();
    }
};

TEST_F(UpgradeOnMap, OpeningShowsTheStoredValuesTheirPricesAndThePowerUpPage) {
    // The balance is set before the screen opens, because opening is what fills the coin label
    // checked below.
    P::TotalCoins = 1234;
    openOnMap();
    ASSERT_TRUE(upgrade->activeSelf());
    // In order: magnet, 2x, shield, hammer, fire. A power-up costs 100 times its stored seconds,
    // so 7 s gives 700. A weapon costs 100 times its next level, so hammer at 0 gives 100 and fire
    // at 2 gives 300.
    EXPECT_EQ(prices(), (std::vector<std::string>{"700", "500", "1000", "100", "300"}));
    EXPECT_EQ(total(), "0");
    EXPECT_EQ(screen->TotalCoinsTag->text, "1234");
    EXPECT_EQ(screen->TotalPrice, 0);
    EXPECT_EQ(screen->LevelUpNumber, 1);
    // A power-up lights one segment per second above 5 s, a weapon one per damage level.
    EXPECT_EQ(lit(screen->MagnetBars), 2);
    // Five seconds is the base of the bar, so a stored 5 s lights nothing, while the shield's 10 s
    // lights 10 - 5 = 5.
    EXPECT_EQ(lit(screen->Bars2x), 0);
    EXPECT_EQ(lit(screen->ShieldBars), 5);
    EXPECT_EQ(lit(screen->HammerBars), 0);
    EXPECT_EQ(lit(screen->FireBars), 2);
    // The count alone would also pass with a gap in the bar, so this checks that the lit segments
    // are the leading ones.
    EXPECT_TRUE(litFromStart(screen->MagnetBars));
    EXPECT_EQ((std::vector<bool>{page(0), page(1), page(2)}), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(mapGroup()->activeSelf());
    EXPECT_FALSE(child(upgrade, {5, 0})->activeSelf()); // the level-up header
    EXPECT_TRUE(child(upgrade, {5, 2})->activeSelf());  // the total row

    screen->PowerUpSelection(3);
    EXPECT_EQ((std::vector<bool>{page(0), page(1), page(2)}), (std::vector<bool>{false, false, true}));
    // Arguments on both sides of the accepted ones leave the open page as it is.
    for (int ignored : {0, 4}) screen->PowerUpSelection(ignored);
    EXPECT_EQ((std::vector<bool>{page(0), page(1), page(2)}), (std::vector<bool>{false, false, true}));
}

// One step of the table below: a press and the state it must leave behind. The expected numbers
// are cumulative, so a row holds only after the rows above it have run.
struct Press {
    const char* what;
    std::function<void(LevelUpPopup&)> press;
    int total;            // TotalPrice afterwards
    const char* price;    // the item's price label afterwards
    // Indexes the list from prices(): 0 is the magnet, 3 the hammer, 4 the fire.
    int label;            // its label index
    int value;            // its temporary value afterwards
    // Reads the temporary field of the item pressed, since the items keep their choices in
    // separate fields.
    std::function<int(LevelUpPopup&)> valueOf;
};

// All rows run on a single opening. The magnet rows go up to 700 + 800 = 1500 and back to 0, as do
// the hammer rows, so the fire rows start from 0 and reach 300 + 400 + 500 = 1200. A minus takes
// off the price of the step it undoes, not the price shown before it: at 9 s the label says 900,
// but 800 comes off.
TEST_F(UpgradeOnMap, PlusAddsTheShownPriceAndMinusTakesTheStepBack) {
    openOnMap();
    auto magnet = [](LevelUpPopup& s) { return s.TempMagnet; };
    auto fire = [](LevelUpPopup& s) { return s.TempFire; };
    auto hammer = [](LevelUpPopup& s) { return s.TempHammer; };
    const Press presses[] = {
        // Magnet from its stored 7 s: the next second costs 100 per second it lasts.
        {"magnet +", [](LevelUpPopup& s) { s.UpgaradeMagnet(1); }, 700, "800", 0, 8, magnet},
        {"magnet +", [](LevelUpPopup& s) { s.UpgaradeMagnet(1); }, 1500, "900", 0, 9, magnet},
        {"magnet -", [](LevelUpPopup& s) { s.UpgaradeMagnet(2); }, 700, "800", 0, 8, magnet},
        {"magnet -", [](LevelUpPopup& s) { s.UpgaradeMagnet(2); }, 0, "700", 0, 7, magnet},
        {"magnet - below stored", [](LevelUpPopup& s) { s.UpgaradeMagnet(2); }, 0, "700", 0, 7, magnet},
        // Hammer from 0: the first level costs 100, each further one 100 more; back to 0 takes
        // off exactly what the first plus added.
        {"hammer +", [](LevelUpPopup& s) { s.UpgaradeHammer(1); }, 100, "200", 3, 1, hammer},
        {"hammer +", [](LevelUpPopup& s) { s.UpgaradeHammer(1); }, 300, "300", 3, 2, hammer},
        {"hammer -", [](LevelUpPopup& s) { s.UpgaradeHammer(2); }, 100, "200", 3, 1, hammer},
        {"hammer -", [](LevelUpPopup& s) { s.UpgaradeHammer(2); }, 0, "100", 3, 0, hammer},
        // Fire from 2 up to its five segments; a sixth plus is ignored.
        {"fire +", [](LevelUpPopup& s) { s.UpgaradeFire(1); }, 300, "400", 4, 3, fire},
        {"fire +", [](LevelUpPopup& s) { s.UpgaradeFire(1); }, 700, "500", 4, 4, fire},
        {"fire +", [](LevelUpPopup& s) { s.UpgaradeFire(1); }, 1200, "600", 4, 5, fire},
        {"fire + at the cap", [](LevelUpPopup& s) { s.UpgaradeFire(1); }, 1200, "600", 4, 5, fire},
        {"unknown argument", [](LevelUpPopup& s) { s.UpgaradeFire(0); }, 1200, "600", 4, 5, fire},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        p.press(*screen);
        EXPECT_EQ(screen->TotalPrice, p.total);
        EXPECT_EQ(total(), std::to_string(p.total));
        EXPECT_EQ(prices()[size_t(p.label)], p.price);
        EXPECT_EQ(p.valueOf(*screen), p.value);
    }
    // Fire stands at its cap of five here. A minus must put out the last segment, not one in the
    // middle.
    EXPECT_EQ(lit(screen->FireBars), 5);
    screen->UpgaradeFire(2);
    EXPECT_EQ(lit(screen->FireBars), 4);
    EXPECT_TRUE(litFromStart(screen->FireBars));
}

TEST_F(UpgradeOnMap, TheMagnetReachesFifteenSecondsOnTenSegments) {
    openOnMap();
    // Starting at 7 s, eight presses reach 15 s and the other four must change neither the value
    // nor the total, which ends at 8400.
    for (int i = 0; i < 12; ++i) screen->UpgaradeMagnet(1);
    EXPECT_EQ(screen->TempMagnet, 15);
    EXPECT_EQ(lit(screen->MagnetBars), 10);
    EXPECT_EQ(screen->TotalPrice, 700 + 800 + 900 + 1000 + 1100 + 1200 + 1300 + 1400);
}

TEST_F(UpgradeOnMap, ACommitWithEnoughCoinsPaysStoresAndCloses) {
    // With 0 to spare the balance equals the price exactly, which must count as enough.
    for (int spare : {0, 50}) {
        SCOPED_TRACE(spare);
        // The commit of the first pass leaves 8 s and level 3 behind. Without this reset the
        // second pass would be charged 800 + 400 instead of 700 + 300.
        P::MagnetDuration = 7;
        P::FireDamage = 2;
        powers->setPowerUps();
        // Cleared so that the check below sees the spending of this pass alone.
        P::CoinsSpent = 0;
        const int price = 700 + 300; // one magnet second and one fire level
        P::TotalCoins = price + spare;
        openOnMap();
        screen->UpgaradeMagnet(1);
        screen->UpgaradeFire(1);
        screen->LevelUP();
        EXPECT_EQ(P::TotalCoins, spare);
        EXPECT_EQ(Prefs::GetInt("Total_Coins"), spare);
        EXPECT_EQ(P::MagnetDuration, 8);
        EXPECT_EQ(Prefs::GetInt("MagnetDuration"), 8);
        EXPECT_EQ(powers->MagnetTime, 8); // the hero's timer has it at once
        EXPECT_EQ(P::FireDamage, 3);
        EXPECT_EQ(Prefs::GetInt("FireDamage"), 3);
        // An item that was not chosen keeps its stored value through the commit.
        EXPECT_EQ(Prefs::GetInt("Duration2x"), 5);
        EXPECT_EQ(P::CoinsSpent, price);
        EXPECT_EQ(screen->TotalCoinsTag->text, std::to_string(spare));
        EXPECT_EQ(map->CoinText->getComponent<Text>()->text, std::to_string(spare));
        EXPECT_EQ(screen->TotalPrice, 0);
        EXPECT_EQ(total(), std::to_string(price)); // the label keeps its value until the next opening
        EXPECT_FALSE(upgrade->activeSelf());
    }
}

TEST_F(UpgradeOnMap, TooFewCoinsShowTheNoticeAndKeepTheChoice) {
    // One coin short of the 700 for the next magnet second. The plus is still accepted, as the
    // balance is only compared with the total on LevelUP.
    P::TotalCoins = 699;
    openOnMap();
    screen->UpgaradeMagnet(1);
    screen->LevelUP();
    EXPECT_TRUE(notice()->activeSelf());
    EXPECT_TRUE(upgrade->activeSelf());
    EXPECT_EQ(P::TotalCoins, 699);
    EXPECT_EQ(P::MagnetDuration, 7);
    // Only the new value is ruled out here; the test does not depend on what the key held before.
    EXPECT_NE(Prefs::GetInt("MagnetDuration"), 8);
    EXPECT_EQ(screen->TempMagnet, 8);
    EXPECT_EQ(screen->TotalPrice, 700);

    screen->NoticeHandle(2);
    EXPECT_FALSE(notice()->activeSelf());
    EXPECT_TRUE(upgrade->activeSelf());
}

TEST_F(UpgradeOnMap, NothingChosenSaysSoForOneSecond) {
    P::TotalCoins = 5000;
    openOnMap();
    screen->LevelUP();
    ASSERT_TRUE(messageBox()->activeSelf());
    EXPECT_EQ(child(messageBox(), {0})->getComponent<Text>()->text, "Nothing to Upgrade");
    // The two waits add up to 1.1 s, so the message is seen shortly before and shortly after its
    // one second ends.
    runSeconds(0.9f);
    EXPECT_TRUE(messageBox()->activeSelf());
    runSeconds(0.2f);
    EXPECT_FALSE(messageBox()->activeSelf());
    EXPECT_EQ(P::TotalCoins, 5000);
    EXPECT_TRUE(upgrade->activeSelf());
}

TEST_F(UpgradeOnMap, ClosingKeepsNothingAndTheNextOpeningStartsAfresh) {
    openOnMap();
    // Leaves 1000 + 100 pending and a sixth shield segment lit, so that closing has something to
    // undo.
    screen->UpgaradeShield(1);
    screen->UpgaradeHammer(1);
    // A scale other than 1 makes it visible that closing restores normal time.
    Time::setTimeScale(0.5f);
    screen->reset(2);
    EXPECT_FALSE(upgrade->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(screen->TotalPrice, 0);
    EXPECT_EQ(lit(screen->ShieldBars), 5);
    EXPECT_EQ(P::ShieldDuration, 10);

    // The second opening must read the stored values again, not the 11 s and level 1 chosen before
    // closing.
    openOnMap();
    EXPECT_EQ(screen->TempShield, 10);
    EXPECT_EQ(screen->TempHammer, 0);
    EXPECT_EQ(total(), "0");
    EXPECT_EQ(prices()[2], "1000");
}

} // namespace
