// The device back end in local mode: sign-in through its dialog, the remembered player, reports
// lost while signed out and made good later, and its screens (each written as a PNG for a person
// to look at: gameservices-*.png in the test's working folder).

#include "DeviceServicesFixture.h"
#include "hero/PlayerManeger.h"
#include "platform/render/PixelImage.h"
#include "platform/store/SettingsStore.h"
#include "services/GPSManeger.h"
#include "services/LeaderBoardManager.h"

namespace {

// Drives the device back end as a player would, by pressing buttons on its screens, and compares
// what the screens show with what the database holds. Requests answer through callbacks, so a test
// makes a call, runs settle() until nothing is pending, and then looks at the screen or the
// captured result. Back ends made by device() become the current GameServices, which the manager
// and panel tests rely on. The databases are also read and written directly, to add a rival or
// saves and to confirm what was stored.
class DeviceServices : public DeviceServicesFixture {
protected:
    /// Signs `d` in through the dialog, as a new player or as the one named.
    void signIn(DeviceGameServices& d, const std::string& as = "") {
        // The callback writes to this local by reference, so the answer has to arrive before the
        // function returns. A failed ASSERT leaves only this helper, and the calling test goes on.
        bool result = false;
        d.authenticate([&](bool ok) { result = ok; });
        settle();
        ASSERT_TRUE(onScreen("NewPlayer"));
        // Known players have buttons named "Player " plus their name, so the player called "Player
        // 1" is found as "Player Player 1".
        click(as.empty() ? "NewPlayer" : "Player " + as);
        settle();
        ASSERT_TRUE(result);
    }
    void shoot(const std::string& name) {
        // Only the saving is checked; how the picture looks is left to a person.
        EXPECT_TRUE(renderer->saveScreenshot("gameservices-" + name + ".png"));
    }
    // The index is the order in which device() was called in the test. It reads the database
    // itself and not the back end's view of it.
    std::vector<AchievementState> achievementsOf(int index, int64_t player) {
        std::vector<AchievementState> list;
        databases[size_t(index)]->achievements(player, list);
        return list;
    }
};

TEST_F(DeviceServices, SignInMakesAPlayerThatTheDeviceRemembers) {
    DeviceGameServices& d = device("phone");
    EXPECT_FALSE(d.isSignedIn());
    int calls = 0;
    bool first = false, second = false;
    d.authenticate([&](bool ok) { first = ok, ++calls; });
    // Made before any frame runs, so the second request arrives while the first is unanswered.
    // Both must be answered by a single press, which the count of 2 confirms.
    d.authenticate([&](bool ok) { second = ok, ++calls; }); // one dialog answers both
    settle();
    ASSERT_TRUE(screen());
    EXPECT_EQ(textOf(onScreen("Title")), "Sign in");
    shoot("signin-first");
    click("NewPlayer");
    settle();
    EXPECT_FALSE(screen());
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(first && second);
    EXPECT_TRUE(d.isSignedIn());
    EXPECT_EQ(d.playerName(), "Player 1");

    // The next start of the game is signed in at once, without a dialog.
    devices.clear();
    // The same folder name opens the same data on disk, so the new back end stands for a restarted
    // game.
    DeviceGameServices& again = device("phone");
    // Checked before settle(), which shows that the remembered player is available as soon as the
    // back end is built.
    EXPECT_TRUE(again.isSignedIn());
    EXPECT_EQ(again.playerName(), "Player 1");
    settle();
    EXPECT_TRUE(again.isSignedIn()); // the cloud still knows the player
    bool ok = false;
    again.authenticate([&](bool r) { ok = r; });
    settle();
    EXPECT_TRUE(ok);
    EXPECT_FALSE(screen());

    // Signed out, the dialog offers the known player besides a new one.
    again.signOut();
    EXPECT_FALSE(again.isSignedIn());
    again.authenticate([&](bool r) { ok = r; });
    settle();
    ASSERT_TRUE(onScreen("Player Player 1"));
    shoot("signin");
    click("Cancel");
    settle();
    // The variable still held true from the sign-in above, so false proves that cancelling ran the
    // callback.
    EXPECT_FALSE(ok);
    EXPECT_FALSE(again.isSignedIn());
    EXPECT_FALSE(screen());
    devices.clear();
    EXPECT_FALSE(device("phone").isSignedIn()); // signing out is remembered too
}

// Spends 60 coins signed out and 60 signed in. The second report carries the stored total of 120
// and not just the last 60, which is how the lost one is recovered.
TEST_F(DeviceServices, ReportsWhileSignedOutAreLostAndMadeGoodByTheNext) {
    DeviceGameServices& d = device("phone");
    Prefs::use(nullptr);
    Prefs::DeleteAll();
    // The counter is static and outlives a test, so it is cleared here and again at the end,
    // together with the preferences.
    PlayerManeger::CoinsSpent = 0;
    PlayerManeger::UpdatePlayerScore(2, 60); // signed out: stored, not reported
    settle();
    EXPECT_EQ(Prefs::GetInt("Coin_Spent"), 60);
    signIn(d);
    CloudPlayer me = *databases[0]->rememberedPlayer();
    // Signing in by itself sends nothing: the new player has no achievements until the next
    // report.
    EXPECT_TRUE(achievementsOf(0, me.id).empty());
    PlayerManeger::UpdatePlayerScore(2, 60);
    settle();
    std::vector<BoardStanding> st;
    databases[0]->standings(me.id, {GPGSIds::leaderboard_coins_spent}, st);
    EXPECT_EQ(st[0].best, 120); // the lifetime total, the lost report made good
    auto list = achievementsOf(0, me.id);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, GPGSIds::achievement_spend_100_coins);
    // 120 coins against a goal of 100 reads as 100, so progress stops at full.
    EXPECT_EQ(list[0].progress, 100);

    // Starts as true, so that false can come only from the callback of the refused report.
    bool answered = true;
    d.signOut();
    d.reportScore(GPGSIds::leaderboard_top_score, 5, [&](bool ok) { answered = ok; });
    settle();
    EXPECT_FALSE(answered);
    PlayerManeger::CoinsSpent = 0;
    Prefs::DeleteAll();
}

TEST_F(DeviceServices, LeaderboardScreenShowsThePlayersBestAndRank) {
    DeviceGameServices& d = device("phone");
    signIn(d);
    CloudPlayer me = *databases[0]->rememberedPlayer(), rival;
    // The rival is written straight to the database because the device reports for its signed-in
    // player alone.
    databases[0]->addPlayer("Rival", rival);
    databases[0]->reportScore(rival.id, GPGSIds::leaderboard_top_score, 9000);
    d.reportScore(GPGSIds::leaderboard_top_score, 1320);
    d.reportScore(GPGSIds::leaderboard_top_score, 800); // lower: the best stays
    d.reportScore(GPGSIds::leaderboard_times_played, 57);
    bool closed = false;
    d.showLeaderboards([&](bool ok) { closed = ok; });
    settle();
    ASSERT_TRUE(screen());
    GameObject* top = onScreen("Top score");
    ASSERT_TRUE(top);
    EXPECT_EQ(textOf(find(top, "Best")), "1,320");
    // The rival's 9000 is ahead of 1320, giving second of two. Only this player has a score for
    // levels played, hence 1 of 1 there, and a board without a score shows a dash.
    EXPECT_EQ(textOf(find(top, "Rank")), "Rank 2 of 2");
    EXPECT_EQ(textOf(find(onScreen("Levels played"), "Rank")), "Rank 1 of 1");
    EXPECT_EQ(textOf(find(onScreen("Coins spent"), "Best")), "-");
    EXPECT_EQ(textOf(find(onScreen("Player"), "Name")), me.name);
    shoot("leaderboards");
    // A second screen is refused while one shows.
    bool second = true;
    d.showAchievements([&](bool ok) { second = ok; });
    settle();
    EXPECT_FALSE(second);
    click("Close");
    settle();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(screen());

    // A screen put over another closes it: the sign-in dialog over the leaderboards.
    closed = false;
    // The leaderboards are left open on purpose, so that the sign-in dialog has a screen to
    // replace. Their callback must still run with true, or the caller would never learn that they
    // closed.
    d.showLeaderboards([&](bool ok) { closed = ok; });
    settle();
    d.signOut();
    d.authenticate({});
    settle();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(onScreen("NewPlayer"));
    EXPECT_FALSE(onScreen("Top score"));
    click("Player " + me.name);
    settle();
    d.showAchievements([&](bool ok) { second = ok; });
    settle();
    EXPECT_TRUE(onScreen("Count")); // the leaderboards no longer hold the screen
}

TEST_F(DeviceServices, AchievementScreenShowsLockedAndUnlocked) {
    DeviceGameServices& d = device("phone");
    signIn(d);
    // Three achievements are reported at 100 and one at 40, so the header counts 3 and the fourth
    // stays locked with its percentage.
    d.reportAchievement(GPGSIds::achievement_play_first_time, 100);
    d.reportAchievement(GPGSIds::achievement_clear_level_1, 100);
    d.reportAchievement(GPGSIds::achievement_rescue_first_animal, 100);
    d.reportAchievement(GPGSIds::achievement_collect_500_coins, 40);
    d.showAchievements();
    settle();
    ASSERT_TRUE(screen());
    EXPECT_EQ(textOf(onScreen("Count")), "3 of 22 unlocked");
    GameObject* unlocked = onScreen("First clearing");
    GameObject* partial = onScreen("Coin purse");
    ASSERT_TRUE(unlocked && partial);
    EXPECT_TRUE(find(unlocked, "Unlocked"));
    EXPECT_TRUE(find(partial, "Locked"));
    EXPECT_EQ(textOf(find(partial, "Progress")), "40%");
    EXPECT_EQ(textOf(find(partial, "Description")), "Collect 500 coins");
    shoot("achievements");
    click("Close");
    // No settle() is needed, since click() runs a frame and the screen is gone after it.
    EXPECT_FALSE(screen());
}

TEST_F(DeviceServices, SavedGameSelectionListsDeletesAndChooses) {
    DeviceGameServices& d = device("phone");
    signIn(d);
    d.enableSavedGames();
    CloudPlayer me = *databases[0]->rememberedPlayer();
    SavedGameMetadata out;
    // The played time is in milliseconds: 75 minutes and 5 seconds is shown as 1 h 15 min, with
    // the seconds dropped.
    databases[0]->commitSave(me.id, "MySaveGame", 0, {1, 2, 3}, 75 * 60 * 1000 + 5000,
                             "Saved at: 2026-12-30 17:00:10", out);
    databases[0]->commitSave(me.id, "OldSave", 0, {4}, 12 * 60 * 1000, "Saved at: 2026-11-02 08:15:00", out);
    // Starts as a failure value, so Success must have come from the callback.
    ServicesStatus status = ServicesStatus::Internal;
    SavedGameMetadata chosen;
    d.showSavedGameSelection("Select saved game", 5, false, true,
                             [&](ServicesStatus s, SavedGameMetadata m) { status = s, chosen = m; });
    settle();
    ASSERT_TRUE(onScreen("MySaveGame") && onScreen("OldSave"));
    EXPECT_EQ(textOf(onScreen("Title")), "Select saved game");
    EXPECT_EQ(textOf(find(onScreen("MySaveGame"), "Played")), "Played 1 h 15 min");
    EXPECT_FALSE(onScreen("NewSave")); // creating is not offered
    shoot("savedgames");
    // The button is searched for under its own row, since a search of the whole screen would
    // return the first Delete it met.
    click(find(onScreen("MySaveGame"), "Delete"));
    settle();
    EXPECT_FALSE(onScreen("MySaveGame"));
    // Deleting keeps the selection open and gives no answer; choosing a save closes it and reports
    // that save.
    ASSERT_TRUE(onScreen("OldSave"));
    click("OldSave");
    settle();
    EXPECT_EQ(status, ServicesStatus::Success);
    EXPECT_EQ(chosen.name, "OldSave");
    EXPECT_FALSE(screen());
    std::vector<SavedGameMetadata> left;
    databases[0]->listSaves(me.id, left);
    // The deletion must have reached the database, not just the list on the screen.
    ASSERT_EQ(left.size(), 1u);
}

TEST_F(DeviceServices, ManagerSignsInBeforeShowingAScreen) {
    // The result is not needed: the call makes this back end current, and the manager finds it
    // there.
    device("phone");
    GameObject* g = engine.createObject("LeaderBoardManager");
    auto* manager = g->addComponent<LeaderBoardManager>();
    frame();
    EXPECT_EQ(LeaderBoardManager::instance(), manager);
    // A second copy brought by a scene removes itself.
    GameObject* copy = engine.createObject("LeaderBoardManager copy");
    copy->addComponent<LeaderBoardManager>();
    frame();
    EXPECT_EQ(LeaderBoardManager::instance(), manager);

    Log::mark();
    manager->ShowLeaderboard();
    settle();
    click("Cancel"); // a failed sign-in: the board is not shown
    settle();
    EXPECT_TRUE(Log::containsSinceMark("Login Failed"));
    EXPECT_FALSE(screen());

    // After a successful sign-in the board opens by itself, without a second call to
    // ShowLeaderboard.
    manager->ShowLeaderboard();
    settle();
    click("NewPlayer");
    settle();
    EXPECT_TRUE(Log::containsSinceMark("Login Success"));
    EXPECT_TRUE(manager->IsLogedIn());
    ASSERT_TRUE(onScreen("Top score"));
    click("Close");
    bool after = false;
    manager->LogOut([&] { after = true; });
    // Checked without settle(), so the callback has to run inside LogOut itself.
    EXPECT_TRUE(after);
    EXPECT_FALSE(manager->IsLogedIn());
}

TEST_F(DeviceServices, PanelSwapsItsSignInButtons) {
    device("phone");
    GameObject* in = engine.createObject("GSignIn");
    GameObject* out = engine.createObject("GSignOut");
    // The panel starts in its signed-out state, with the sign-out button hidden, so both swaps can
    // be seen.
    out->setActive(false);
    auto* panel = engine.createObject("GPS")->addComponent<GPSManeger>();
    panel->GSignIn = in;
    panel->GSignOut = out;
    panel->signIn();
    settle();
    click("NewPlayer");
    settle();
    EXPECT_FALSE(in->activeSelf());
    EXPECT_TRUE(out->activeSelf());
    // Signing in needs the dialog and settle(), but signing out swaps the buttons back before the
    // call returns.
    panel->signOut();
    EXPECT_TRUE(in->activeSelf());
    EXPECT_FALSE(out->activeSelf());
    EXPECT_FALSE(GameServices::current().isSignedIn());
}

} // namespace
