#include "platform/store/SettingsStore.h"

#include "platform/core/Log.h"
#include "platform/store/SqliteFile.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sqlite3.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr const char* storeFileName = "canopy-store.sqlite";
// A commit that leaves this many pages (4 KiB each) in the WAL wakes the checkpointer at once; a
// short WAL keeps reads fast and a checkpoint's copy small.
constexpr int checkpointPages = 128;
// A WAL that stays below that size still reaches the main file this often.
constexpr auto checkpointInterval = std::chrono::seconds(2);
// One WAL frame: a 4 KiB page and its 24-byte header; a commit of one value writes one.
constexpr int64_t walFrameBytes = 4096 + 24;
// WAL frames with disk space reserved at open: room for four checkpoint rounds (2 MiB).
constexpr int64_t walReserveFrames = 4 * checkpointPages;
// Waits for another process holding the file (a developer's sqlite3 shell, a second instance).
constexpr int busyTimeoutMs = 2000;

// The main connection in WAL mode syncs nothing, because SQLite would otherwise fsync the WAL
// header on the frame each time a write starts the WAL over after a checkpoint (measured: up
// to 20 ms on a virtual disk). Nothing is lost by it: every commit is still written to the
// file before the call returns, and the checkpoint connection (NORMAL) syncs the WAL, header
// included, before it copies a page into the main file, so a power cut can only drop the
// last commits, as with NORMAL, and never pair a stale WAL with a newer main file.
const char* mainWalSync = "PRAGMA synchronous=OFF";

const char* createTableSql = "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY NOT NULL, v) WITHOUT ROWID";

// Resets a statement when a call is done with it: a statement left stepping holds a read
// snapshot that keeps the checkpoint from finishing.
struct StatementUse {
    sqlite3_stmt* statement;
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

void bindKey(sqlite3_stmt* statement, const std::string& key) {
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace

struct SettingsStore::Impl {
    SqliteFile file;
    // The connection file works on (file or memory): set by prepare, cleared by release.
    sqlite3* db = nullptr;
    sqlite3_stmt* getStatement = nullptr;
    sqlite3_stmt* setStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    sqlite3_stmt* deleteAllStatement = nullptr;
    sqlite3_stmt* dumpStatement = nullptr;
    std::string path;
    std::string journalMode;
    std::string vfs;
    // One error line per run of failures, so a broken disk does not flood the log every frame.
    bool writeFailing = false;
    bool readFailing = false;

    // One checkpoint at a time: flush() on the main thread and the background thread.
    std::mutex checkpointMutex;
    sqlite3* checkpointDb = nullptr;
    std::thread checkpointThread;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<bool> kicked{false};
    std::atomic<bool> kickPending{false};
    std::atomic<bool> walDirty{false};

    const char* vfsName() const { return vfs.empty() ? nullptr : vfs.c_str(); }

    SqliteFile::Setup setup(const std::string& storePath) {
        SqliteFile::Setup s;
        s.what = "settings store";
        s.path = storePath;
        s.vfs = vfs;
        s.prepare = [this](sqlite3* conn, bool onFile, std::string& why) { return prepare(conn, onFile, why); };
        s.release = [this](sqlite3* conn) { release(conn); };
        return s;
    }

    int prepare(sqlite3* conn, bool onFile, std::string& why) {
        db = conn;
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // A table that is not ours fails here, before anything is written.
        int rc = execute(db, createTableSql);
        if (rc == SQLITE_OK) rc = prepareStatements();
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            return sqlite3_extended_errcode(db);
        }
        if (!onFile) {
            journalMode = "memory";
            return SQLITE_OK;
        }
        rc = chooseJournalMode(why);
        if (rc == SQLITE_OK) rc = execute(db, journalMode == "wal" ? mainWalSync : "PRAGMA synchronous=NORMAL");
        if (rc != SQLITE_OK) {
            if (why.empty()) why = sqlite3_errmsg(db);
            return sqlite3_extended_errcode(db);
        }
        if (journalMode == "wal") startCheckpointer();
        return SQLITE_OK;
    }

    void release(sqlite3* conn) {
        stopCheckpointer();
        finalizeStatements();
        sqlite3_wal_hook(conn, nullptr, nullptr);
        db = nullptr;
        journalMode.clear();
    }

    // In WAL mode a commit is one write() into the WAL: safe from a killed process, and no fsync
    // on the frame. Some filesystems refuse WAL (no shared memory); a truncating rollback
    // journal works everywhere, at the price of syncs on every commit.
    int chooseJournalMode(std::string& why) {
        std::vector<std::string> rows;
        int rc = SqliteFile::queryColumn(db, "PRAGMA journal_mode=WAL", rows);
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            return rc;
        }
        journalMode = rows.empty() ? "" : rows.front();
        if (journalMode == "wal") return SQLITE_OK;
        std::string refused = journalMode;
        rows.clear();
        rc = SqliteFile::queryColumn(db, "PRAGMA journal_mode=TRUNCATE", rows);
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            return rc;
        }
        journalMode = rows.empty() ? "" : rows.front();
        Log::error(cat("settings store ", path, ": journal_mode WAL was refused (got \"", refused,
                       "\"); using \"", journalMode, "\", so writes will wait for the disk"));
        return SQLITE_OK;
    }

    int prepareStatements() {
        struct Entry {
            sqlite3_stmt** statement;
            const char* sql;
        };
        const Entry entries[] = {
            {&getStatement, "SELECT v FROM kv WHERE k=?1"},
            {&setStatement, "INSERT INTO kv(k, v) VALUES(?1, ?2) ON CONFLICT(k) DO UPDATE SET v=excluded.v"},
            {&deleteStatement, "DELETE FROM kv WHERE k=?1"},
            {&deleteAllStatement, "DELETE FROM kv"},
            {&dumpStatement, "SELECT k, v FROM kv ORDER BY k"},
        };
        for (const Entry& entry : entries) {
            int rc =
                sqlite3_prepare_v3(db, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.statement, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    // Reserves disk blocks for the WAL once, at open. A commit that grows the WAL into blocks
    // not yet allocated waits in ext4 for the file's block-map lock, which the checkpointer's
    // fdatasync of the same file holds while it allocates (measured: 2-5 ms, 20 ms seen).
    // Writes into reserved blocks take no such lock, and SQLite starts the WAL over from its
    // beginning after each checkpoint, so in play the WAL stays inside its reserve. Growing the
    // reserve later would be worse: fallocate holds the file's lock while it reads allocation
    // bitmaps from the disk.
    void reserveWal() const {
#ifdef __linux__
        // SQLite keeps no POSIX lock on the WAL file, so opening and closing it here frees none.
        int fd = ::open((path + "-wal").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        // KEEP_SIZE: SQLite sees the same WAL as before; only its blocks exist already.
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, walReserveFrames * walFrameBytes);
        ::close(fd);
#endif
    }

    void startCheckpointer() {
        // Our own thread does the checkpoints; SQLite's automatic one would stall a commit on the
        // frame for milliseconds (fsync of the WAL and the main file).
        execute(db, "PRAGMA wal_autocheckpoint=0");
        reserveWal();
        int rc = sqlite3_open_v2(path.c_str(), &checkpointDb, SQLITE_OPEN_READWRITE, vfsName());
        if (rc == SQLITE_OK) rc = execute(checkpointDb, "PRAGMA synchronous=NORMAL");
        if (rc != SQLITE_OK) {
            Log::error(cat("settings store ", path, ": no background checkpoint connection (",
                           checkpointDb ? sqlite3_errmsg(checkpointDb) : sqlite3_errstr(rc),
                           "); SQLite checkpoints on the main thread instead"));
            sqlite3_close(checkpointDb);
            checkpointDb = nullptr;
            execute(db, "PRAGMA wal_autocheckpoint=1000");
            return;
        }
        sqlite3_wal_hook(db, &Impl::onCommit, this);
        stopping = false;
        kicked = false;
        kickPending = false;
        walDirty = true;
        checkpointThread = std::thread([this] { runCheckpointer(); });
    }

    // Runs on the main thread after each commit, with the WAL's size in pages.
    static int onCommit(void* self, sqlite3*, const char*, int pages) {
        auto* impl = static_cast<Impl*>(self);
        impl->walDirty.store(true, std::memory_order_relaxed);
        // No lock here: a checkpointer preempted while holding one would stall the frame for a
        // whole time slice (seen: 4 ms under load). A wake-up lost in the instant before the
        // checkpointer sleeps only delays the checkpoint to its next periodic round.
        if (pages >= checkpointPages && !impl->kickPending.exchange(true)) {
            impl->kicked = true;
            impl->wake.notify_one();
        }
        return SQLITE_OK;
    }

    void runCheckpointer() {
        std::unique_lock lock(wakeMutex);
        while (!stopping) {
            wake.wait_for(lock, checkpointInterval, [this] { return stopping || kicked.load(); });
            if (stopping) break;
            kicked = false;
            lock.unlock();
            if (walDirty.exchange(false)) {
                std::lock_guard checkpointLock(checkpointMutex);
                int logPages = 0;
                int copiedPages = 0;
                int rc = sqlite3_wal_checkpoint_v2(checkpointDb, "main", SQLITE_CHECKPOINT_PASSIVE, &logPages,
                                                   &copiedPages);
                // A reader or a commit in the way leaves pages behind: try again next round.
                if (rc != SQLITE_OK || copiedPages < logPages) walDirty = true;
                if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
                    Log::error(cat("settings store ", path,
                                   ": background checkpoint failed: ", sqlite3_errmsg(checkpointDb)));
            }
            kickPending = false;
            lock.lock();
        }
    }

    void stopCheckpointer() {
        if (!checkpointThread.joinable()) return;
        {
            std::lock_guard lock(wakeMutex);
            stopping = true;
        }
        wake.notify_one();
        checkpointThread.join();
        sqlite3_close(checkpointDb);
        checkpointDb = nullptr;
    }

    void finalizeStatements() {
        for (sqlite3_stmt** statement :
             {&getStatement, &setStatement, &deleteStatement, &deleteAllStatement, &dumpStatement}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
    }

    // Runs one write (run returns SQLite's code); a failing disk moves the run to memory, where
    // the write is made again, so the value is kept and reaches the file when it can.
    template <class F> int write(F&& run) {
        file.retry();
        int rc = run();
        if (rc == SQLITE_DONE || rc == SQLITE_OK || !file.onFile()) return rc;
        if (file.fallBack(rc, sqlite3_errmsg(db))) rc = run();
        return rc;
    }

    void reportWrite(int rc, const char* what, const std::string& key) {
        if (rc == SQLITE_DONE) {
            writeFailing = false;
            return;
        }
        if (!writeFailing)
            Log::error(cat("settings store ", path, ": cannot ", what, " \"", key, "\": ", sqlite3_errmsg(db),
                           " (the value is lost)"));
        writeFailing = true;
    }

    // Steps the lookup of key; on a row the value is column 0 of getStatement.
    bool find(const std::string& key) {
        assert(db && "settings store used before open() or after close()");
        if (!db) return false;
        bindKey(getStatement, key);
        int rc = sqlite3_step(getStatement);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) {
            if (!readFailing)
                Log::error(cat("settings store ", path, ": cannot read \"", key, "\": ", sqlite3_errmsg(db)));
            readFailing = true;
        } else {
            readFailing = false;
        }
        return false;
    }
};

SettingsStore::SettingsStore() : impl(std::make_unique<Impl>()) {}

SettingsStore::~SettingsStore() {
    close();
}

bool SettingsStore::open(const std::string& dataDir, const char* vfsName) {
    close();
    impl->vfs = vfsName ? vfsName : "";
    impl->path = (fs::path(dataDir) / storeFileName).string();
    impl->readFailing = impl->writeFailing = false;
    return impl->file.open(impl->setup(impl->path));
}

void SettingsStore::openInMemory() {
    close();
    impl->path.clear();
    impl->file.openInMemory(impl->setup(""));
}

void SettingsStore::close() {
    impl->file.close(true);
}

bool SettingsStore::retryFile() {
    return impl->file.retry(true);
}

bool SettingsStore::isOpen() const {
    return impl->db != nullptr;
}

bool SettingsStore::isInMemory() const {
    return impl->db && !impl->file.onFile();
}

const std::string& SettingsStore::path() const {
    static const std::string none;
    return impl->file.onFile() ? impl->path : none;
}

const std::string& SettingsStore::journalMode() const {
    return impl->journalMode;
}

int SettingsStore::getInt(const std::string& key) {
    StatementUse use{impl->getStatement};
    if (!impl->find(key) || sqlite3_column_type(impl->getStatement, 0) != SQLITE_INTEGER) return 0;
    // Only a hand-edited file holds more than an int.
    sqlite3_int64 value = sqlite3_column_int64(impl->getStatement, 0);
    return static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
}

void SettingsStore::setInt(const std::string& key, int value) {
    assert(impl->db && "settings store used before open() or after close()");
    if (!impl->db) return;
    impl->reportWrite(impl->write([&] {
        StatementUse use{impl->setStatement};
        bindKey(impl->setStatement, key);
        sqlite3_bind_int(impl->setStatement, 2, value);
        return sqlite3_step(impl->setStatement);
    }),
                      "write", key);
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) {
    StatementUse use{impl->getStatement};
    if (!impl->find(key) || sqlite3_column_type(impl->getStatement, 0) != SQLITE_TEXT) return fallback;
    const auto* text = static_cast<const char*>(sqlite3_column_blob(impl->getStatement, 0));
    int size = sqlite3_column_bytes(impl->getStatement, 0);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    assert(impl->db && "settings store used before open() or after close()");
    if (!impl->db) return;
    impl->reportWrite(impl->write([&] {
        StatementUse use{impl->setStatement};
        bindKey(impl->setStatement, key);
        sqlite3_bind_text(impl->setStatement, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        return sqlite3_step(impl->setStatement);
    }),
                      "write", key);
}

bool SettingsStore::hasKey(const std::string& key) {
    StatementUse use{impl->getStatement};
    return impl->find(key);
}

bool SettingsStore::isInt(const std::string& key) {
    StatementUse use{impl->getStatement};
    return impl->find(key) && sqlite3_column_type(impl->getStatement, 0) == SQLITE_INTEGER;
}

void SettingsStore::deleteKey(const std::string& key) {
    assert(impl->db && "settings store used before open() or after close()");
    if (!impl->db) return;
    impl->reportWrite(impl->write([&] {
        StatementUse use{impl->deleteStatement};
        bindKey(impl->deleteStatement, key);
        return sqlite3_step(impl->deleteStatement);
    }),
                      "delete", key);
}

void SettingsStore::deleteAll() {
    assert(impl->db && "settings store used before open() or after close()");
    if (!impl->db) return;
    impl->reportWrite(impl->write([&] {
        StatementUse use{impl->deleteAllStatement};
        return sqlite3_step(impl->deleteAllStatement);
    }),
                      "delete", "every key");
}

SettingsBatch& SettingsBatch::setInt(const std::string& key, int value) {
    writes_.push_back({Kind::Int, key, value, {}});
    return *this;
}

SettingsBatch& SettingsBatch::setString(const std::string& key, const std::string& value) {
    writes_.push_back({Kind::String, key, 0, value});
    return *this;
}

SettingsBatch& SettingsBatch::deleteKey(const std::string& key) {
    writes_.push_back({Kind::Delete, key, 0, {}});
    return *this;
}

bool SettingsStore::apply(const SettingsBatch& batch) {
    assert(impl->db && "settings store used before open() or after close()");
    if (!impl->db) return false;
    if (batch.empty()) return true;
    std::string failedKey;
    std::string why;
    int rc = impl->write([&] {
        sqlite3* db = impl->db;
        failedKey = "the batch";
        // IMMEDIATE takes the write lock first, so the batch never fails halfway for a reader's sake.
        int step = execute(db, "BEGIN IMMEDIATE");
        for (const SettingsBatch::Write& w : batch.writes()) {
            if (step != SQLITE_OK) break;
            sqlite3_stmt* statement =
                w.kind == SettingsBatch::Kind::Delete ? impl->deleteStatement : impl->setStatement;
            StatementUse use{statement};
            bindKey(statement, w.key);
            if (w.kind == SettingsBatch::Kind::Int)
                sqlite3_bind_int(statement, 2, w.number);
            else if (w.kind == SettingsBatch::Kind::String)
                sqlite3_bind_text(statement, 2, w.text.data(), static_cast<int>(w.text.size()), SQLITE_STATIC);
            step = sqlite3_step(statement);
            if (step == SQLITE_DONE) step = SQLITE_OK;
            if (step != SQLITE_OK) failedKey = "\"" + w.key + "\"";
        }
        if (step == SQLITE_OK) step = execute(db, "COMMIT");
        if (step != SQLITE_OK) {
            // A failed statement undoes only itself; the rest of the batch goes with it here.
            why = sqlite3_errmsg(db);
            step = sqlite3_extended_errcode(db);
            if (!sqlite3_get_autocommit(db)) execute(db, "ROLLBACK");
        }
        return step;
    });
    if (rc == SQLITE_OK) {
        impl->writeFailing = false;
        return true;
    }
    Log::error(cat("settings store ", impl->path, ": cannot write ", batch.writes().size(), " values together (at ",
                   failedKey, "): ", why, "; none of them was stored"));
    return false;
}

void SettingsStore::flush() {
    assert(impl->db && "settings store used before open() or after close()");
    impl->file.retry(true);
    // A rollback journal has synced every commit already; memory has nothing to sync.
    if (!impl->db || impl->journalMode != "wal") return;
    std::lock_guard lock(impl->checkpointMutex);
    int logPages = 0;
    int copiedPages = 0;
    // FULL copies every page into the main file and syncs the WAL before and the file after;
    // the main connection syncs nothing by itself, so it is raised for this one checkpoint.
    execute(impl->db, "PRAGMA synchronous=FULL");
    int rc = sqlite3_wal_checkpoint_v2(impl->db, "main", SQLITE_CHECKPOINT_FULL, &logPages, &copiedPages);
    execute(impl->db, mainWalSync);
    if (rc != SQLITE_OK) {
        Log::error(cat("settings store ", impl->path, ": flush failed: ", sqlite3_errmsg(impl->db)));
        impl->walDirty = true;
    } else {
        impl->walDirty = false;
    }
}

std::vector<std::pair<std::string, std::string>> SettingsStore::dump() {
    std::vector<std::pair<std::string, std::string>> entries;
    assert(impl->db && "settings store used before open() or after close()");
    if (!impl->db) return entries;
    sqlite3_stmt* statement = impl->dumpStatement;
    StatementUse use{statement};
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string key(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        std::string value;
        switch (sqlite3_column_type(statement, 1)) {
        case SQLITE_INTEGER:
            value = std::to_string(sqlite3_column_int64(statement, 1));
            break;
        case SQLITE_TEXT: {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, 1));
            value = "\"" +
                    std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, 1))) +
                    "\"";
            break;
        }
        case SQLITE_FLOAT:
            value = cat("<real ", sqlite3_column_double(statement, 1), ">");
            break;
        case SQLITE_BLOB:
            value = cat("<blob of ", sqlite3_column_bytes(statement, 1), " bytes>");
            break;
        default:
            value = "<null>";
            break;
        }
        entries.emplace_back(std::move(key), std::move(value));
    }
    return entries;
}

namespace {
SettingsStore* currentStore = nullptr;

SettingsStore& memoryStore() {
    static SettingsStore store;
    if (!store.isOpen()) store.openInMemory();
    return store;
}
} // namespace

void Prefs::use(SettingsStore* store) {
    currentStore = store;
}

SettingsStore& Prefs::current() {
    return currentStore ? *currentStore : memoryStore();
}

int Prefs::GetInt(const std::string& key) {
    return current().getInt(key);
}
void Prefs::SetInt(const std::string& key, int value) {
    current().setInt(key, value);
}
std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
    return current().getString(key, fallback);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    current().setString(key, value);
}
bool Prefs::HasKey(const std::string& key) {
    return current().hasKey(key);
}
void Prefs::DeleteKey(const std::string& key) {
    current().deleteKey(key);
}
void Prefs::DeleteAll() {
    current().deleteAll();
}
bool Prefs::Apply(const SettingsBatch& batch) {
    return current().apply(batch);
}
void Prefs::Save() {
    current().flush();
}
