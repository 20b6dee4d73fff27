// The local cloud's database: players, achievements, leaderboards and saved games, conflicts
// settled at open, and files or rows that are not what we wrote.

#include "platform/services/local/ServicesDatabase.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs ServicesDatabase against a real SQLite file in a folder made for the running test. Each
// test opens the database itself, acts through its calls, then reads the result back through other
// calls, the log or the files on disk. The saved game tests turn on the base revision: a commit
// names the revision it started from, a commit from an outdated base is held back, and the next
// open settles the two by policy. tamper() and the hand-made files put content there that the
// database's own calls would refuse to write.
class CloudDatabase : public ::testing::Test {
protected:
    // The process id and the test name together keep parallel runs out of each other's folders.
    // Anything left under the same name is removed first, so a test starts without a database
    // file.
    CloudDatabase() {
        Log::setEcho(false);
        dir = fs::path(::testing::TempDir()) /
              ("canopy-clouddb-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // The members are destroyed only after this body has run, so db is closed by hand here, before
    // its file is deleted.
    ~CloudDatabase() override {
        db.close();
        fs::remove_all(dir);
        Log::setEcho(true);
    }
    std::string file() const { return (dir / ServicesDatabase::fileName).string(); }
    std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

    // Runs SQL on the file behind the database's back, as a damaged or hostile file would hold.
    void tamper(const std::string& sql) {
        // This is a second connection, independent of db. sqlite3_open creates a file that is
        // absent, so tamper() also works before the first db.open().
        sqlite3* raw = nullptr;
        // A fatal assertion leaves only tamper(), not the test that called it.
        ASSERT_EQ(sqlite3_open(file().c_str(), &raw), SQLITE_OK);
        char* message = nullptr;
        int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
        // SQLite allocated the message, so SQLite must free it; a null pointer is accepted when
        // there was no error.
        sqlite3_free(message);
        sqlite3_close(raw);
    }

    // Adds the player, or finds the one already there under that name, and returns the id the
    // other calls need. It uses EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    int64_t player(const std::string& name) {
        CloudPlayer p;
        EXPECT_TRUE(db.addPlayer(name, p).ok());
        return p.id;
    }

    fs::path dir;
    ServicesDatabase db;
};

TEST_F(CloudDatabase, PlayersAreFoundByNameAndBadNamesRefused) {
    ASSERT_TRUE(db.open(dir.string()));
    int64_t a = player("Player 1");
    EXPECT_EQ(player("Player 1"), a); // the same name is the same player
    int64_t b = player("Ana Lúcia");
    EXPECT_NE(a, b);
    std::vector<CloudPlayer> all;
    ASSERT_TRUE(db.listPlayers(all).ok());
    ASSERT_EQ(all.size(), 2u);
    // By name, Ana Lúcia would come before Player 1, so finding her second shows that the list is
    // not sorted by name.
    EXPECT_EQ(all[1].name, "Ana Lúcia");
    CloudPlayer found;
    // An id with no player is reported as not signed in, not as not found.
    EXPECT_EQ(db.findPlayer(999, found).status, ServicesStatus::NotSignedIn);

    // One name for each rule: empty, only blanks, a control character, 50 bytes long, and bytes
    // that can never occur in UTF-8.
    for (const char* bad :
         {"", "   ", "tab\there", "a name that is much longer than forty bytes in all", "\xff\xfe"}) {
        CloudPlayer p;
        EXPECT_EQ(db.addPlayer(bad, p).status, ServicesStatus::BadInput) << bad;
    }
    // The device remembers whom it signed in as, across a reopen.
    db.rememberPlayer({b, "Ana Lúcia"});
    db.close();
    ASSERT_TRUE(db.open(dir.string()));
    ASSERT_TRUE(db.rememberedPlayer());
    EXPECT_EQ(db.rememberedPlayer()->id, b);
    db.forgetPlayer();
    EXPECT_FALSE(db.rememberedPlayer());
}

TEST_F(CloudDatabase, AchievementsOnlyGoForwardAndScoresKeepTheBest) {
    ASSERT_TRUE(db.open(dir.string()));
    int64_t a = player("A"), b = player("B");
    // C never reports a score, which matters for the player count checked below.
    player("C");
    EXPECT_TRUE(db.reportAchievement(a, "ach.first", 40).ok());
    // A lower progress is accepted without an error, but the stored 40 stays.
    EXPECT_TRUE(db.reportAchievement(a, "ach.first", 20).ok());
    std::vector<AchievementState> list;
    ASSERT_TRUE(db.achievements(a, list).ok());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].progress, 40);
    // 0 means not unlocked yet; the time is filled in once progress reaches 100.
    EXPECT_EQ(list[0].unlockedUnixMs, 0);
    EXPECT_TRUE(db.reportAchievement(a, "ach.first", 250).ok()); // clamped to 100: unlocked
    ASSERT_TRUE(db.achievements(a, list).ok());
    EXPECT_EQ(list[0].progress, 100);
    EXPECT_GT(list[0].unlockedUnixMs, 0);
    EXPECT_EQ(db.reportAchievement(a, "bad id!", 100).status, ServicesStatus::BadInput);
    // NaN is neither below nor above a bound, so it cannot be clamped the way 250 was and has to
    // be refused.
    EXPECT_EQ(db.reportAchievement(a, "ach.first", std::nan("")).status, ServicesStatus::BadInput);

    EXPECT_TRUE(db.reportScore(a, "lb.top", 300).ok());
    EXPECT_TRUE(db.reportScore(a, "lb.top", 120).ok()); // lower: the best stays
    EXPECT_TRUE(db.reportScore(b, "lb.top", 500).ok());
    std::vector<BoardStanding> st;
    ASSERT_TRUE(db.standings(a, {"lb.top", "lb.other"}, st).ok());
    // A board is answered even when nobody has a score on it, and the answers keep the order of
    // the question.
    ASSERT_EQ(st.size(), 2u);
    EXPECT_TRUE(st[0].hasScore);
    EXPECT_EQ(st[0].best, 300);
    // B's 500 stands above A's best of 300, so A is second. The count is 2 although three players
    // exist, because C has no score here.
    EXPECT_EQ(st[0].rank, 2);
    EXPECT_EQ(st[0].players, 2);
    EXPECT_FALSE(st[1].hasScore);
    // Rank 0 stands for having no score; real ranks start at 1.
    EXPECT_EQ(st[1].rank, 0);
}

TEST_F(CloudDatabase, AStaleCommitWaitsForTheNextOpenWhichKeepsTheLongestPlayed) {
    ASSERT_TRUE(db.open(dir.string()));
    int64_t p = player("P");
    SavedGameMetadata meta, out;
    std::vector<uint8_t> data;
    // Opening a saved game that does not exist succeeds with revision 0 and no bytes. That 0 is
    // the base to give with the first commit.
    ASSERT_TRUE(db.openSave(p, "MySaveGame", ConflictPolicy::LongestPlaytime, meta, data).ok());
    EXPECT_EQ(meta.revision, 0);
    EXPECT_TRUE(data.empty());
    ASSERT_TRUE(db.commitSave(p, "MySaveGame", 0, bytes("first"), 60000, "one", out).ok());
    EXPECT_EQ(out.revision, 1);

    // One conflict: the played times of the two competing commits, the policy that settles them
    // and the bytes expected to survive.
    struct Case {
        const char* what;
        int64_t currentPlayed, stalePlayed;
        ConflictPolicy policy;
        const char* kept;
    };
    // By played time, 63 minutes beat 59 and the current version stays, while 70 beat 61 and the
    // stale one wins. In the last row the stale commit has only 10 minutes against 90 but was made
    // later, which is what that policy looks at.
    const Case cases[] = {
        {"the newer device played longer", 63 * 60000, 59 * 60000, ConflictPolicy::LongestPlaytime,
         "current"},
        {"the stale commit played longer", 61 * 60000, 70 * 60000, ConflictPolicy::LongestPlaytime, "stale"},
        {"most recent wins by policy", 90 * 60000, 10 * 60000, ConflictPolicy::MostRecentlySaved, "stale"},
    };
    // A fixed start, moved on 10 seconds before each commit, makes the stale commit the later one
    // by a known amount however fast the machine is.
    auto at = Device::Clock::time_point(std::chrono::hours(24 * 365 * 55));
    for (const Case& c : cases) {
        ASSERT_TRUE(db.openSave(p, "MySaveGame", c.policy, meta, data).ok());
        // The base is read anew each round because settling the previous conflict may have moved
        // the revision on.
        int64_t base = meta.revision;
        // Another device commits from the same base first...
        Device::setClockOverride(at += std::chrono::seconds(10));
        ASSERT_TRUE(db.commitSave(p, "MySaveGame", base, bytes("current"), c.currentPlayed, "a", out).ok());
        EXPECT_EQ(out.revision, base + 1);
        // ...then this one, from the old base: kept aside, not written over the newer one.
        Device::setClockOverride(at += std::chrono::seconds(10));
        ASSERT_TRUE(db.commitSave(p, "MySaveGame", base, bytes("stale"), c.stalePlayed, "b", out).ok());
        // The stale commit reports success, yet the revision handed back is still that of the
        // other device's commit.
        EXPECT_EQ(out.revision, base + 1);
        // This open settles the conflict; until now both versions were held.
        ASSERT_TRUE(db.openSave(p, "MySaveGame", c.policy, meta, data).ok());
        EXPECT_EQ(std::string(data.begin(), data.end()), c.kept) << c.what;
        // The played time must come from the same version as the bytes, not be mixed from both.
        EXPECT_EQ(meta.playedTimeMs, std::string(c.kept) == "stale" ? c.stalePlayed : c.currentPlayed)
            << c.what;
        // Settled once: opening again changes nothing.
        int64_t revision = meta.revision;
        ASSERT_TRUE(db.openSave(p, "MySaveGame", c.policy, meta, data).ok());
        EXPECT_EQ(meta.revision, revision) << c.what;
    }
    // The override is set through a static call and would outlast this test if it were not
    // cleared.
    Device::setClockOverride(std::nullopt);
}

TEST_F(CloudDatabase, TheVersionNotKeptBecomesAnotherSavedGameAndAnUnknownBaseIsRefused) {
    ASSERT_TRUE(db.open(dir.string()));
    int64_t p = player("P");
    SavedGameMetadata meta, out;
    std::vector<uint8_t> data;
    // A first commit needs no open before it; base 0 fits a name that has no saved game yet.
    ASSERT_TRUE(db.commitSave(p, "MySaveGame", 0, bytes("start"), 1000, "s", out).ok());
    auto at = Device::Clock::time_point(std::chrono::hours(24 * 365 * 55));
    // Six conflicts, each lost by the stale commit: four slots, then the oldest makes room.
    for (int i = 1; i <= 6; ++i) {
        int64_t base = out.revision;
        Device::setClockOverride(at += std::chrono::seconds(10));
        // The winner's played time is 1000 times that of the stale commit below, so the stale one
        // loses in each round.
        ASSERT_TRUE(db.commitSave(p, "MySaveGame", base, bytes(cat("win", i)), 1000000 * i, "w", out).ok());
        Device::setClockOverride(at += std::chrono::seconds(10));
        ASSERT_TRUE(db.commitSave(p, "MySaveGame", base, bytes(cat("lost", i)), 1000 * i, "Saved at: x", out).ok());
        Log::mark();
        ASSERT_TRUE(db.openSave(p, "MySaveGame", ConflictPolicy::LongestPlaytime, meta, data).ok());
        EXPECT_EQ(std::string(data.begin(), data.end()), cat("win", i));
        // Rounds 1 to 4 fill slots 1 to 4. Round 5 gives 5 - 4 = 1 and round 6 gives 2, the slots
        // filled longest ago.
        int slot = i <= 4 ? i : i - 4;
        EXPECT_TRUE(Log::containsSinceMark(cat("set aside as MySaveGame~other-", slot))) << i;
        // A version set aside is an ordinary saved game that opens under its own name, with its
        // bytes and played time unchanged and only its description prefixed.
        ASSERT_TRUE(db.openSave(p, cat("MySaveGame~other-", slot), ConflictPolicy::LongestPlaytime, meta, data).ok());
        EXPECT_EQ(std::string(data.begin(), data.end()), cat("lost", i));
        EXPECT_EQ(meta.playedTimeMs, 1000 * i);
        EXPECT_EQ(meta.description, "Other version: Saved at: x");
        // The open above filled meta from the slot, so the main game is opened again to get its
        // revision back.
        ASSERT_TRUE(db.openSave(p, "MySaveGame", ConflictPolicy::LongestPlaytime, meta, data).ok());
        // The next round has to build on the settled revision; the one in out dates from before
        // the conflict was settled.
        out.revision = meta.revision;
    }
    Device::setClockOverride(std::nullopt);
    std::vector<SavedGameMetadata> list;
    ASSERT_TRUE(db.listSaves(p, list).ok());
    EXPECT_EQ(list.size(), 5u); // the saved game and its four other versions

    // A base the cloud never had is refused, and nothing is kept of it.
    int64_t revision = out.revision;
    // The played time of 99999999 is far above the 6000000 of win6, so if this commit had been
    // kept anywhere, the next open would choose it.
    CloudOutcome refused = db.commitSave(p, "MySaveGame", revision + 5, bytes("ghost"), 99999999, "g", out);
    EXPECT_EQ(refused.status, ServicesStatus::Conflict);
    EXPECT_NE(refused.error.find("never had"), std::string::npos) << refused.error;
    ASSERT_TRUE(db.openSave(p, "MySaveGame", ConflictPolicy::LongestPlaytime, meta, data).ok());
    EXPECT_EQ(meta.revision, revision);
    EXPECT_EQ(std::string(data.begin(), data.end()), "win6");
}

TEST_F(CloudDatabase, SavedGameInputIsChecked) {
    ASSERT_TRUE(db.open(dir.string()));
    int64_t p = player("P");
    SavedGameMetadata out;
    // One byte over the limit, the smallest size that must be refused.
    std::vector<uint8_t> huge(CloudLimits::maxSaveBytes + 1);
    // The calls below each spoil a single argument, so a BadInput points to that one: the name,
    // the size, the played time, the length of the description, or a control character in it.
    EXPECT_EQ(db.commitSave(p, "../etc", 0, bytes("x"), 0, "", out).status, ServicesStatus::BadInput);
    EXPECT_EQ(db.commitSave(p, "ok", 0, huge, 0, "", out).status, ServicesStatus::BadInput);
    EXPECT_EQ(db.commitSave(p, "ok", 0, bytes("x"), -1, "", out).status, ServicesStatus::BadInput);
    EXPECT_EQ(db.commitSave(p, "ok", 0, bytes("x"), 0, std::string(1001, 'a'), out).status,
              ServicesStatus::BadInput);
    EXPECT_EQ(db.commitSave(p, "ok", 0, bytes("x"), 0, "bell\a", out).status, ServicesStatus::BadInput);
    // The name is well formed but has no row, which is a different answer from a bad name.
    EXPECT_EQ(db.deleteSave(p, "never").status, ServicesStatus::NotFound);
}

TEST_F(CloudDatabase, HostileSavedGameRowsAreRefusedWithTheirPlace) {
    // A file whose tables were made by someone else, without our column types.
    tamper("CREATE TABLE saved_games(player, name, revision, data, played_ms, description, modified_ms,"
           " PRIMARY KEY(player, name))");
    // The table is accepted because its column names fit. The open also creates the players table
    // that the next statement fills.
    ASSERT_TRUE(db.open(dir.string()));
    // Inserted by hand so that the id is surely 1, the player the rows below belong to.
    tamper("INSERT INTO players(id, name, created_ms) VALUES(1, 'P', 0)");
    struct Case {
        const char* what;
        const char* values; // revision, data, played_ms, description, modified_ms
        const char* expected;
    };
    // Measured against a good row of 1, x'00', 0, '', 0, each case spoils one column. The expected
    // text is a fragment of the error; for ranges it stops after the lower bound.
    const Case cases[] = {
        {"text for the bytes", "1, 'not bytes', 0, '', 0", "data: expected a blob, found text"},
        {"no bytes at all", "1, NULL, 0, '', 0", "data: expected a blob, found null"},
        {"text for the played time", "1, x'00', '59 min', '', 0",
         "played_ms: expected an integer, found text"},
        {"negative played time", "1, x'00', -5, '', 0", "played_ms: -5 is outside 0.."},
        {"a revision of 0", "0, x'00', 0, '', 0", "revision: 0 is outside 1.."},
        {"a real revision", "1.5, x'00', 0, '', 0", "revision: expected an integer, found a real number"},
        {"bytes for the description", "1, x'00', 0, x'41', 0", "description: expected text, found a blob"},
        {"control characters in the description", "1, x'00', 0, char(27) || '[2J', 0", "description: "},
        {"bytes beyond the size limit", "1, zeroblob(4000000), 0, '', 0",
         "data: 4000000 bytes, at most 3145728"},
    };
    for (const Case& c : cases) {
        // Player and name form the primary key, so the previous case's row has to go before the
        // next can be inserted.
        tamper(std::string("DELETE FROM saved_games; INSERT INTO saved_games VALUES(1, 'MySaveGame', ") +
               c.values + ");");
        Log::mark();
        SavedGameMetadata meta;
        std::vector<uint8_t> data;
        CloudOutcome o = db.openSave(1, "MySaveGame", ConflictPolicy::LongestPlaytime, meta, data);
        EXPECT_EQ(o.status, ServicesStatus::Internal) << c.what;
        // The error names the file, the table and the row, enough to find the bad value by hand.
        EXPECT_NE(o.error.find(file() + ": saved_games row (player 1, \"MySaveGame\"): "), std::string::npos)
            << o.error;
        EXPECT_NE(o.error.find(c.expected), std::string::npos) << c.what << ": " << o.error;
        EXPECT_TRUE(Log::containsSinceMark(c.expected)) << c.what;
        // None of the refused bytes may reach the caller.
        EXPECT_TRUE(data.empty());
        // Still listed, so the player can delete it, and a commit cannot go over it unseen.
        std::vector<SavedGameMetadata> list;
        ASSERT_TRUE(db.listSaves(1, list).ok());
        ASSERT_EQ(list.size(), 1u) << c.what;
        EXPECT_EQ(list[0].name, "MySaveGame");
    }
    // Deleting works although the row cannot be opened, and afterwards the name opens as a new
    // saved game at revision 0.
    EXPECT_TRUE(db.deleteSave(1, "MySaveGame").ok());
    SavedGameMetadata meta;
    std::vector<uint8_t> data;
    EXPECT_TRUE(db.openSave(1, "MySaveGame", ConflictPolicy::LongestPlaytime, meta, data).ok());
    EXPECT_EQ(meta.revision, 0);
}

TEST_F(CloudDatabase, AFileThatIsNotOursIsMovedAside) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything.
        void (*make)(const std::string& file);
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& f) { std::ofstream(f) << "these are not the pages of a database"; }},
        {"a table without our columns",
         [](const std::string& f) {
             sqlite3* raw = nullptr;
             sqlite3_open(f.c_str(), &raw);
             // A sound database, but its players table has neither the name nor the created_ms
             // column.
             sqlite3_exec(raw, "CREATE TABLE players(id INTEGER PRIMARY KEY, nickname TEXT)", nullptr,
                          nullptr, nullptr);
             sqlite3_close(raw);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        db.close();
        // Without this the second case would open the database left by the first, where a players
        // table already exists.
        fs::remove(file());
        c.make(file());
        Log::mark();
        EXPECT_TRUE(db.open(dir.string())) << c.what;
        ++n;
        // Only the main file is removed between cases, so the first moved file is still there and
        // the second one gets number 2.
        EXPECT_TRUE(fs::exists(file() + ".corrupt-" + std::to_string(n))) << c.what;
        EXPECT_TRUE(Log::containsSinceMark("damaged (")) << c.what;
        // The replacement must be a working database, not merely an open one.
        CloudPlayer p;
        EXPECT_TRUE(db.addPlayer("Fresh", p).ok()) << c.what;
    }
}

} // namespace
