// A store purchase whose grant cannot be written to the settings store: nothing of it is kept
// (coins, purchase count, granted id), the purchase stays pending, and the next start grants it once.

#include "hero/Progress.h"
#include "ShopFixture.h"

#include <sqlite3.h>

namespace {

using P = PlayerManeger;

class GrantStore : public ShopFixture {
protected:
    GrantStore() {
        settingsDir = ledgerDir.string() + "-settings";
        std::filesystem::remove_all(settingsDir);
        EXPECT_TRUE(settings.open(settingsDir));
        Prefs::use(&settings);
    }
    ~GrantStore() override {
        Prefs::use(nullptr);
        settings.close();
        std::filesystem::remove_all(settingsDir);
    }
    /// Runs SQL on the settings file through a connection of its own, as a hand edit would.
    void onFile(const char* sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(settings.path().c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }

    std::string settingsDir;
    SettingsStore settings;
};

TEST_F(GrantStore, AGrantThatCannotBeStoredKeepsNothingAndComesAgain) {
    Prefs::SetInt("Total_Coins", 7);
    // The granted id is the last write of the grant: refusing it leaves the coins written before it
    // in the same batch.
    onFile("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.k = 'IAPGranted' "
           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    newRun(true);
    Log::mark();
    shop->buyIAPConsumable(1);
    ASSERT_NE(dialog(), nullptr);
    press(dialog()->transform().find("Card/Buttons/Buy")->gameObject());
    seconds(0.6);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 7);
    EXPECT_EQ(P::TotalCoins, 7) << "the balance shown is what is stored";
    EXPECT_EQ(textAt("Shop/Header/Coins"), "7");
    EXPECT_FALSE(Prefs::HasKey("IAPPurchesed"));
    EXPECT_FALSE(Prefs::HasKey(Progress::name(Progress::Key::GrantedPurchases)));
    EXPECT_EQ(store->ledger().entries(false).size(), 1u) << "still pending";
    EXPECT_TRUE(Log::containsSinceMark("could not be stored"));

    onFile("DROP TRIGGER refuse");
    resetPlayerManeger();
    newRun(true);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 5007);
    EXPECT_EQ(Prefs::GetInt("IAPPurchesed"), 1);
    EXPECT_TRUE(store->ledger().entries(false).empty());
    resetPlayerManeger();
    newRun(true);
    EXPECT_EQ(Prefs::GetInt("Total_Coins"), 5007) << "granted once";
}

} // namespace
