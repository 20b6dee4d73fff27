#include "platform/store/SettingsStore.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A fresh folder per test, removed afterwards.
class StoreFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "canopy-store-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Log::setEcho(false);
        Log::mark();
    }
    void TearDown() override {
        Log::setEcho(true);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string storeFile() const { return (fs::path(dir) / "canopy-store.sqlite").string(); }

    // Files in the folder whose name starts with prefix.
    std::vector<std::string> filesStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) found.push_back(name);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string dir;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

size_t countLinesSinceMark(const std::string& text) {
    size_t n = 0;
    for (const std::string& line : Log::linesSinceMark())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

// Runs `writeOne(store, i)` for i = 1, 2, ... in a child process on the store in `dir`, the child
// telling each returned write down a pipe; kills it with SIGKILL once `killAfter` writes are told,
// reaps it, and returns the last write it told of (-1, with a failure, if it could not be run or
// stopped by itself).
int writesToldBeforeSigkill(const std::string& dir, int killAfter,
                            const std::function<bool(SettingsStore&, int)>& writeOne) {
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe";
        return -1;
    }
    pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "no fork";
        return -1;
    }
    if (child == 0) {
        close(channel[0]);
        SettingsStore store;
        store.open(dir);
        for (int i = 1; i < 10000000; ++i) {
            if (!writeOne(store, i)) _exit(4);
            if (write(channel[1], &i, sizeof i) != sizeof i) _exit(2);
        }
        _exit(3);
    }
    close(channel[1]);
    int acknowledged = 0;
    int value = 0;
    while (acknowledged < killAfter && read(channel[0], &value, sizeof value) == sizeof value)
        acknowledged = value;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(channel[0], &value, sizeof value) == sizeof value)
        acknowledged = value;
    close(channel[0]);
    if (!WIFSIGNALED(status)) {
        ADD_FAILURE() << "the writer stopped by itself, status " << status;
        return -1;
    }
    return acknowledged;
}

// The same read rules must hold on disk and in memory.
class StoreRules : public StoreFolder, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        StoreFolder::SetUp();
        if (GetParam())
            ASSERT_TRUE(store.open(dir));
        else
            store.openInMemory();
    }
    SettingsStore store;
};
} // namespace

TEST_P(StoreRules, AbsentKeysReadAsZeroOrFallback) {
    EXPECT_EQ(store.getInt("Total_Coins"), 0);
    EXPECT_EQ(store.getString("REWARD_TIME"), "");
    EXPECT_EQ(store.getString("REWARD_TIME", "none"), "none");
    EXPECT_FALSE(store.hasKey("Total_Coins"));
    EXPECT_FALSE(store.isInt("Total_Coins"));
    // An empty string is a value, not an absence.
    store.setString("REWARD_TIME", "");
    EXPECT_TRUE(store.hasKey("REWARD_TIME"));
    EXPECT_EQ(store.getString("REWARD_TIME", "none"), "");
}

TEST_P(StoreRules, KeysAreExactAndCaseSensitive) {
    store.setInt("LevelStars12", 3);
    store.setInt("LevelStars1", 1);
    store.setInt("Hammerdamage", 2);
    EXPECT_EQ(store.getInt("LevelStars12"), 3);
    EXPECT_EQ(store.getInt("LevelStars1"), 1);
    EXPECT_EQ(store.getInt("LevelStars2"), 0);
    EXPECT_EQ(store.getInt("levelstars12"), 0);
    EXPECT_EQ(store.getInt("HammerDamage"), 0);
    EXPECT_EQ(store.getInt("Hammerdamage "), 0);
    EXPECT_EQ(store.getInt("Hammerdamage"), 2);
}

TEST_P(StoreRules, OneKeyHoldsOneValueOfOneType) {
    store.setString("Name", "abc");
    EXPECT_EQ(store.getInt("Name"), 0);
    EXPECT_FALSE(store.isInt("Name"));
    EXPECT_TRUE(store.hasKey("Name"));

    store.setInt("Level", 5);
    EXPECT_EQ(store.getString("Level", "fb"), "fb");
    EXPECT_TRUE(store.isInt("Level"));

    // Writing the other type replaces value and type.
    store.setInt("Name", 7);
    EXPECT_EQ(store.getInt("Name"), 7);
    EXPECT_EQ(store.getString("Name", "fb"), "fb");
    store.setString("Level", "12");
    EXPECT_EQ(store.getInt("Level"), 0);
    EXPECT_EQ(store.getString("Level"), "12");
}

TEST_P(StoreRules, ValuesRoundTripExactly) {
    const int ints[] = {0, -1, 1, INT_MIN, INT_MAX, 250};
    for (int value : ints) {
        store.setInt("Total_Coins", value);
        EXPECT_EQ(store.getInt("Total_Coins"), value);
    }
    // Quotes, SQL and a NUL byte are data: every key and value goes in as a bound parameter.
    const std::string awkward[] = {"'; DROP TABLE kv; --", "\"quoted\"", std::string("nul\0inside", 10),
                                   "üñíçødé", "5247893457893245"};
    for (const std::string& text : awkward) {
        store.setString(text, text);
        EXPECT_EQ(store.getString(text), text);
    }
    EXPECT_EQ(store.getInt("Total_Coins"), 250);
}

TEST_P(StoreRules, DeleteOneAndDeleteAll) {
    store.setInt("FireBtn", 1);
    store.setInt("HammerBtn", 1);
    store.setString("REWARD_TIME", "123");
    store.deleteKey("FireBtn");
    store.deleteKey("NeverThere");
    EXPECT_FALSE(store.hasKey("FireBtn"));
    EXPECT_EQ(store.getInt("FireBtn"), 0);
    EXPECT_EQ(store.getInt("HammerBtn"), 1);

    store.deleteAll();
    EXPECT_TRUE(store.dump().empty());
    store.setInt("Level", 1); // the store goes on after a wipe
    EXPECT_EQ(store.getInt("Level"), 1);
}

TEST_P(StoreRules, DumpListsKeysInOrderWithTypedValues) {
    store.setInt("b", -4);
    store.setString("a", "x y");
    store.setInt("B", 2);
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(store.dump(), (Entries{{"B", "2"}, {"a", "\"x y\""}, {"b", "-4"}}));
}

INSTANTIATE_TEST_SUITE_P(Store, StoreRules, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "File" : "Memory"; });

TEST_F(StoreFolder, ValuesPersistAcrossReopen) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dir + "/nested/data")); // missing folders are created
        EXPECT_EQ(store.journalMode(), "wal");
        EXPECT_FALSE(store.isInMemory());
        store.setInt("Unlocked_Level", 7);
        store.setString("REWARD_TIME", "-8585");
    }
    SettingsStore store;
    ASSERT_TRUE(store.open(dir + "/nested/data"));
    EXPECT_EQ(store.getInt("Unlocked_Level"), 7);
    EXPECT_EQ(store.getString("REWARD_TIME"), "-8585");
    EXPECT_FALSE(Log::containsSinceMark("error:"));
}

// Kills a writer at arbitrary moments, background checkpoints included: every write whose call
// had returned is there after the restart.
TEST_F(StoreFolder, AcknowledgedWritesSurviveSigkill) {
    for (int round = 0; round < 6; ++round) {
        const std::string key = "Round" + std::to_string(round);
        // Later rounds run longer so that kills land at different points of the checkpoint cycle.
        const int acknowledged = writesToldBeforeSigkill(dir, 20 + round * 350, [&](SettingsStore& store, int i) {
            store.setInt(key, i);
            return true;
        });
        ASSERT_GE(acknowledged, 0);

        SettingsStore store;
        ASSERT_TRUE(store.open(dir));
        int stored = store.getInt("Round" + std::to_string(round));
        // The writer may have committed one more value without getting to acknowledge it.
        EXPECT_GE(stored, acknowledged) << "round " << round;
        EXPECT_LE(stored, acknowledged + 1) << "round " << round;
        for (int earlier = 0; earlier < round; ++earlier)
            EXPECT_GT(store.getInt("Round" + std::to_string(earlier)), 0) << "round " << earlier << " lost";
    }
    EXPECT_FALSE(Log::containsSinceMark("error:"));
}

// A batch whose second write is refused (a trigger added to the file by hand) stores none of
// its writes; the values stored before it are kept, and the next batch goes through whole.
TEST_F(StoreFolder, BatchIsStoredWholeOrNotAtAll) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dir));
        store.setInt("Total_Coins", 5);
        store.setString("IAPGranted", "t0");
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.k = 'Refused' "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    SettingsStore store;
    ASSERT_TRUE(store.open(dir));
    SettingsBatch refused;
    refused.setInt("Total_Coins", 1005).setInt("Refused", 1).setString("IAPGranted", "t0 t1").deleteKey("Other");
    EXPECT_FALSE(store.apply(refused));
    EXPECT_EQ(store.getInt("Total_Coins"), 5);
    EXPECT_EQ(store.getString("IAPGranted"), "t0");
    EXPECT_FALSE(store.hasKey("Refused"));
    EXPECT_EQ(countLinesSinceMark("none of them was stored"), 1u);

    store.setInt("Other", 3);
    SettingsBatch granted;
    granted.setInt("Total_Coins", 1005).setString("IAPGranted", "t0 t1").deleteKey("Other").setInt("Total_Coins", 1006);
    EXPECT_TRUE(store.apply(granted));
    EXPECT_TRUE(store.apply(SettingsBatch{}));
    store.close();
    ASSERT_TRUE(store.open(dir));
    EXPECT_EQ(store.getInt("Total_Coins"), 1006) << "the later write to a key wins";
    EXPECT_EQ(store.getString("IAPGranted"), "t0 t1");
    EXPECT_FALSE(store.hasKey("Other"));
}

// Kills a writer of batches at arbitrary moments: after the restart the keys of the last stored
// batch always agree. Each batch spans several pages, so a kill can land inside its commit.
TEST_F(StoreFolder, BatchIsNeverHalfStoredAfterSigkill) {
    const std::string pad(9000, 'x');
    for (int round = 0; round < 6; ++round) {
        const int acknowledged = writesToldBeforeSigkill(dir, 30 + round * 200, [&](SettingsStore& store, int i) {
            SettingsBatch batch;
            batch.setInt("Coins", i).setString("Pad", std::to_string(i) + pad).setInt("Granted", i);
            return store.apply(batch);
        });
        ASSERT_GE(acknowledged, 0);

        SettingsStore store;
        ASSERT_TRUE(store.open(dir));
        const int coins = store.getInt("Coins");
        EXPECT_GE(coins, acknowledged) << "round " << round;
        EXPECT_LE(coins, acknowledged + 1) << "round " << round;
        EXPECT_EQ(store.getInt("Granted"), coins) << "round " << round;
        EXPECT_EQ(store.getString("Pad"), std::to_string(coins) + pad) << "round " << round;
    }
    EXPECT_FALSE(Log::containsSinceMark("error:"));
}

TEST_F(StoreFolder, FlushPutsEverythingInTheMainFile) {
    SettingsStore store;
    ASSERT_TRUE(store.open(dir));
    store.setString("REWARD_TIME", "5247893457893245");
    store.setInt("Total_Coins", 42);
    store.flush();

    // The main file alone, without its WAL, already holds the values.
    fs::create_directory(dir + "/copy");
    fs::copy_file(storeFile(), dir + "/copy/canopy-store.sqlite");
    SettingsStore copy;
    ASSERT_TRUE(copy.open(dir + "/copy"));
    EXPECT_EQ(copy.getString("REWARD_TIME"), "5247893457893245");
    EXPECT_EQ(copy.getInt("Total_Coins"), 42);
}

TEST_F(StoreFolder, BackgroundCheckpointReachesTheMainFileWithoutFlush) {
    SettingsStore store;
    ASSERT_TRUE(store.open(dir));
    // Enough commits to wake the checkpointer early; the tail is left to its periodic round.
    for (int i = 1; i <= 300; ++i)
        store.setInt("Total_Coins", i);

    int seen = 0;
    fs::create_directory(dir + "/copy");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (seen != 300 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fs::copy_file(storeFile(), dir + "/copy/canopy-store.sqlite", fs::copy_options::overwrite_existing);
        fs::remove(dir + "/copy/canopy-store.sqlite-wal");
        fs::remove(dir + "/copy/canopy-store.sqlite-shm");
        SettingsStore copy;
        ASSERT_TRUE(copy.open(dir + "/copy"));
        seen = copy.getInt("Total_Coins");
    }
    EXPECT_EQ(seen, 300);
    // Once the checkpointer has caught up, a commit starts the WAL over from its beginning, so
    // the file stops growing; without checkpoints every commit would add a 4 KiB page to it.
    // A loaded machine may run the checkpointer late: it is given until the deadline.
    bool restarted = false;
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    for (int i = 301; !restarted && std::chrono::steady_clock::now() < deadline; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto before = fs::file_size(storeFile() + "-wal");
        store.setInt("Total_Coins", i);
        restarted = fs::file_size(storeFile() + "-wal") == before;
    }
    EXPECT_TRUE(restarted) << "the WAL grew with every commit";
}

namespace {
struct Damage {
    const char* name;
    // Leaves a damaged store in the folder; returns its bytes.
    std::string (*make)(const std::string& dir, const std::string& file);
};

std::string junkFile(const std::string&, const std::string& file) {
    std::string junk;
    for (int i = 0; i < 5000; ++i)
        junk += static_cast<char>((i * 7919) % 251);
    writeAll(file, junk);
    writeAll(file + "-wal", "not a wal either");
    return junk;
}

std::string truncatedDatabase(const std::string& dir, const std::string& file) {
    {
        SettingsStore store;
        store.open(dir);
        for (int i = 0; i < 3000; ++i)
            store.setString("LevelStars" + std::to_string(i), std::string(200, 'x'));
    }
    fs::resize_file(file, fs::file_size(file) * 2 / 5);
    return readAll(file);
}

// A sound database whose table is not ours (an older or foreign file under our name).
std::string foreignTable(const std::string&, const std::string& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE kv(a INT, b INT); INSERT INTO kv VALUES(1, 2)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    return readAll(file);
}
} // namespace

class StoreRecovery : public StoreFolder, public ::testing::WithParamInterface<Damage> {};

TEST_P(StoreRecovery, DamagedStoreIsMovedAsideAndAFreshOneStarts) {
    std::string before = GetParam().make(dir, storeFile());
    Log::mark();

    SettingsStore store;
    ASSERT_TRUE(store.open(dir));
    EXPECT_FALSE(store.isInMemory());
    EXPECT_TRUE(store.dump().empty());

    std::vector<std::string> moved = filesStartingWith("canopy-store.sqlite.corrupt-");
    ASSERT_FALSE(moved.empty());
    const std::string movedName = moved.front();
    EXPECT_TRUE(Log::containsSinceMark("error: settings store " + storeFile())) << "no error line";
    EXPECT_TRUE(Log::containsSinceMark("kept as " + (fs::path(dir) / movedName).string()));
    EXPECT_TRUE(readAll((fs::path(dir) / movedName).string()) == before) << "the moved file was changed";

    // The fresh store is a real one.
    store.setInt("Level", 2);
    store.close();
    ASSERT_TRUE(store.open(dir));
    EXPECT_EQ(store.getInt("Level"), 2);
    EXPECT_EQ(filesStartingWith("canopy-store.sqlite.corrupt-").size(), moved.size())
        << "the fresh store was moved too";
}

INSTANTIATE_TEST_SUITE_P(Store, StoreRecovery,
                         ::testing::Values(Damage{"JunkBytes", junkFile},
                                           Damage{"Truncated", truncatedDatabase},
                                           Damage{"ForeignTable", foreignTable}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(StoreFolder, JunkWalIsMovedWithItsStore) {
    junkFile(dir, storeFile());
    SettingsStore store;
    ASSERT_TRUE(store.open(dir));
    // The store, its WAL and the shared-memory file SQLite made while looking at them.
    std::vector<std::string> moved = filesStartingWith("canopy-store.sqlite.corrupt-");
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[1], moved[0] + "-shm");
    EXPECT_EQ(moved[2], moved[0] + "-wal");
    EXPECT_EQ(readAll((fs::path(dir) / moved[2]).string()), "not a wal either");
}

TEST_F(StoreFolder, UncreatableFolderFallsBackToMemory) {
    writeAll(dir + "/plain-file", "x");
    std::vector<std::string> folders = {dir + "/plain-file/data"};
    // Root may write anywhere, so a read-only folder only tells something to other users.
    if (geteuid() != 0) {
        fs::create_directory(dir + "/locked");
        fs::permissions(dir + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
        folders.push_back(dir + "/locked");
    }
    for (const std::string& folder : folders) {
        Log::mark();
        SettingsStore store;
        EXPECT_FALSE(store.open(folder)) << folder;
        EXPECT_TRUE(store.isInMemory());
        store.setInt("Level", 3);
        store.setString("REWARD_TIME", "1");
        EXPECT_EQ(store.getInt("Level"), 3);
        EXPECT_EQ(store.getString("REWARD_TIME"), "1");
        store.flush();
        EXPECT_EQ(countLinesSinceMark("error:"), 1u) << folder;
        EXPECT_TRUE(Log::containsSinceMark("this run works in memory"));
    }
    if (geteuid() != 0) fs::permissions(dir + "/locked", fs::perms::owner_all);
}

// SQLite's dot-file locking has no shared memory, the way some phone and network filesystems behave.
TEST_F(StoreFolder, RefusedWalFallsBackToARollbackJournal) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dir, "unix-dotfile"));
        EXPECT_EQ(store.journalMode(), "truncate");
        EXPECT_TRUE(Log::containsSinceMark("journal_mode WAL was refused"));
        store.setInt("Level", 9);
        store.flush();
    }
    SettingsStore store;
    ASSERT_TRUE(store.open(dir, "unix-dotfile"));
    EXPECT_EQ(store.getInt("Level"), 9);
    EXPECT_TRUE(filesStartingWith("canopy-store.sqlite.corrupt-").empty());
}

TEST_F(StoreFolder, PrefsForwardToTheCurrentStore) {
    Prefs::use(nullptr);
    Prefs::DeleteAll();
    Prefs::SetInt("Music", 1);
    EXPECT_EQ(Prefs::GetInt("Music"), 1);
    EXPECT_TRUE(Prefs::current().isInMemory());

    SettingsStore store;
    ASSERT_TRUE(store.open(dir));
    Prefs::use(&store);
    EXPECT_FALSE(Prefs::HasKey("Music"));
    Prefs::SetInt("SFX", 2);
    Prefs::SetString("REWARD_TIME", "77");
    Prefs::Save();
    EXPECT_EQ(store.getInt("SFX"), 2);
    EXPECT_EQ(Prefs::GetString("REWARD_TIME", "none"), "77");
    Prefs::DeleteKey("SFX");
    EXPECT_FALSE(store.hasKey("SFX"));
    EXPECT_EQ(Prefs::GetString("Missing", "none"), "none");

    Prefs::use(nullptr);
    EXPECT_EQ(Prefs::GetInt("Music"), 1);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("Music"));
}

TEST_F(StoreFolder, ReadOnlyStoreIsReadIntoMemoryAndLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes through read-only permissions";
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dir));
        store.setInt("Unlocked_Level", 5);
    }
    const std::string before = readAll(storeFile());
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    {
        SettingsStore store;
        EXPECT_FALSE(store.open(dir));
        EXPECT_TRUE(store.isInMemory());
        EXPECT_EQ(store.getInt("Unlocked_Level"), 5); // this run still shows the progress
        store.setInt("Unlocked_Level", 6);
        EXPECT_EQ(store.getInt("Unlocked_Level"), 6);
        EXPECT_TRUE(Log::containsSinceMark("the file is left as it is"));
    }
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(readAll(storeFile()) == before) << "the read-only store was changed";
    EXPECT_TRUE(filesStartingWith("canopy-store.sqlite.corrupt-").empty());
}
