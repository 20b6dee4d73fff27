/*
 * Keeps purchases in an SQLite table, one row each, so that they outlast the run. A row starts
 * unfinished in record, is marked once by finish, and is read back by entries. Opening tries the
 * file, then a fresh file after moving the old one aside, then a database in memory. Without a
 * connection, record gives an empty id, finish gives false and entries gives an empty list.
 */
#include "platform/services/StoreLedger.h"

#include "platform/services/SqliteStatement.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"

#include <chrono>
#include <filesystem>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

// STRICT: SQLite itself refuses a value of the wrong type in a file we made; rows of a file made
// elsewhere are checked as they are read.
const char* schemaSql = R"(
CREATE TABLE IF NOT EXISTS purchases(
    seq INTEGER PRIMARY KEY, transaction_id TEXT NOT NULL UNIQUE, product_id TEXT NOT NULL,
    store_id TEXT NOT NULL, finished INTEGER NOT NULL CHECK(finished IN (0, 1)),
    purchased_ms INTEGER NOT NULL, finished_ms INTEGER NOT NULL) STRICT;
)";

constexpr int busyTimeoutMs = 5000;
constexpr size_t maxIdBytes = 200;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Device::utcNow().time_since_epoch()).count();
}

using sqlitedb::Statement;

} // namespace

struct PurchaseLedger::Impl {
    sqlite3* db = nullptr;
    std::string path;

    ~Impl() { closeDb(); }
    void closeDb() {
        // The v2 close tolerates statements that are still alive: SQLite frees the connection when
        // the last one is finalised. The null afterwards makes a second close harmless and is what
        // the ledger's methods test.
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    std::string name() const { return path.empty() ? std::string("purchase ledger (memory)") : path; }

    bool exec(const char* sql, std::string& why) { return sqlitedb::exec(db, sql, why); }

    // CREATE TABLE IF NOT EXISTS leaves an existing table of another shape as it is, so the
    // columns are counted here. The 7 below must match the names listed in the query; extra
    // columns do no harm.
    bool schemaFits(std::string& why) {
        Statement s(db, "SELECT count(*) FROM pragma_table_info('purchases') WHERE name IN "
                        "('seq','transaction_id','product_id','store_id','finished','purchased_ms','finished_ms')");
        if (!s.prepared() || s.step() != SQLITE_ROW) {
            why = sqlite3_errmsg(db);
            return false;
        }
        if (s.i64(0) != 7) {
            why = "table purchases lacks some of its columns";
            return false;
        }
        return true;
    }

    bool openAt(const std::string& file, std::string& why) {
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands out a connection even when opening fails, so its message is
            // read first and it is closed after. It is null only when there was no memory for it.
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            closeDb();
            return false;
        }
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // A purchase is money: FULL syncs every commit (about 0.3 ms, a few times per session).
        std::string ignored;
        // The result is ignored because the ledger also works without WAL; a database in memory
        // cannot switch to it.
        exec("PRAGMA journal_mode=WAL", ignored);
        // SQLite reads a file lazily, so one that is not a database can pass the open above and
        // fail only at these statements.
        if (!exec("PRAGMA synchronous=FULL", why) || !exec(schemaSql, why) || !schemaFits(why)) {
            closeDb();
            return false;
        }
        return true;
    }

    void moveAside(const std::string& file) {
        std::error_code ec;
        // Takes the first free number, so earlier damaged copies are kept: with .damaged-1 present
        // the file becomes .damaged-2.
        for (int n = 1; n < 1000; ++n) {
            std::string target = cat(file, ".damaged-", n);
            if (fs::exists(target, ec)) continue;
            fs::rename(file, target, ec);
            // These belong to the old database; the new one under the same name must not find
            // them.
            for (const char* suffix : {"-wal", "-shm"})
                fs::remove(file + suffix, ec);
            Log::error(cat(file, ": damaged; kept as ", target, ", a new ledger started"));
            return;
        }
    }
};

PurchaseLedger::PurchaseLedger() : impl_(std::make_unique<Impl>()) {}
PurchaseLedger::~PurchaseLedger() = default;

const std::string& PurchaseLedger::path() const {
    return impl_->path;
}

void PurchaseLedger::openInMemory() {
    impl_->closeDb();
    impl_->path.clear();
    std::string why;
    if (!impl_->openAt(":memory:", why)) Log::error(cat("purchase ledger: cannot open in memory: ", why));
}

bool PurchaseLedger::open(const std::string& dataDir) {
    impl_->closeDb();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    std::string file = (fs::path(dataDir) / fileName).string();
    std::string why;
    if (!impl_->openAt(file, why)) {
        Log::error(cat(file, ": ", why));
        impl_->moveAside(file);
        if (!impl_->openAt(file, why)) {
            // False means "not kept on disk", not "unusable": the ledger still records purchases,
            // and path() is empty.
            Log::error(cat(file, ": cannot open: ", why, "; purchases are kept in memory for this run"));
            openInMemory();
            return false;
        }
    }
    impl_->path = file;
    return true;
}

std::string PurchaseLedger::record(const std::string& productId, const std::string& storeSpecificId) {
    if (!impl_->db) return "";
    std::string why;
    // Takes the write lock before MAX(seq) is read, so another process on the same file cannot
    // pick the same number in between.
    if (!impl_->exec("BEGIN IMMEDIATE", why)) {
        Log::error(cat(impl_->name(), ": cannot record a purchase of ", productId, ": ", why));
        return "";
    }
    int64_t seq = 1;
    {
        // An empty table gives NULL, turned into 0, so the first seq is 1; after a highest seq of
        // 7 comes 8. The braces end this statement's life before the insert and commit.
        Statement s(impl_->db, "SELECT COALESCE(MAX(seq), 0) + 1 FROM purchases");
        if (s.prepared() && s.step() == SQLITE_ROW && s.type(0) == SQLITE_INTEGER) seq = s.i64(0);
    }
    int64_t at = nowMs();
    // Such as "LOCAL.8.1700000000000". A new ledger counts from 1 again, and the time tells its
    // ids from those of the old one.
    std::string id = cat("LOCAL.", seq, ".", at);
    Statement insert(impl_->db, "INSERT INTO purchases(seq, transaction_id, product_id, store_id, finished, "
                                "purchased_ms, finished_ms) VALUES(?, ?, ?, ?, 0, ?, 0)");
    bool ok = insert.prepared() &&
              insert.bind(1, seq).bind(2, id).bind(3, productId).bind(4, storeSpecificId).bind(5, at).step() ==
                  SQLITE_DONE;
    if (!ok || !impl_->exec("COMMIT", why)) {
        // Logged before the rollback, because sqlite3_errmsg describes the latest call. Without
        // the rollback the transaction would stay open and the next BEGIN would fail.
        Log::error(cat(impl_->name(), ": cannot record a purchase of ", productId, ": ", sqlite3_errmsg(impl_->db)));
        impl_->exec("ROLLBACK", why);
        return "";
    }
    return id;
}

bool PurchaseLedger::finish(const std::string& transactionId) {
    if (!impl_->db) return false;
    Statement s(impl_->db, "UPDATE purchases SET finished = 1, finished_ms = ? WHERE transaction_id = ? AND "
                           "finished = 0");
    if (!s.prepared() || s.bind(1, nowMs()).bind(2, transactionId).step() != SQLITE_DONE) {
        Log::error(cat(impl_->name(), ": cannot mark ", transactionId, " finished: ", sqlite3_errmsg(impl_->db)));
        return false;
    }
    // An unknown or already finished id matches no row: the result is false, nothing is logged,
    // and the first finishing time stays.
    return sqlite3_changes(impl_->db) == 1;
}

std::vector<PurchaseLedger::Entry> PurchaseLedger::entries(bool finished) {
    std::vector<Entry> out;
    if (!impl_->db) return out;
    Statement s(impl_->db, "SELECT seq, transaction_id, product_id, store_id, finished, purchased_ms FROM "
                           "purchases WHERE finished = ? ORDER BY seq");
    if (!s.prepared()) return out;
    s.bind(1, int64_t(finished ? 1 : 0));
    while (s.step() == SQLITE_ROW) {
        const char* columns[] = {"transaction_id", "product_id", "store_id"};
        std::string bad;
        // Column 0 is seq, so columns 1 to 3 pair with names 0 to 2. The first bad column ends the
        // loop; its row is logged and left out, but stays in the table.
        for (int c = 1; c <= 3 && bad.empty(); ++c)
            if (s.type(c) != SQLITE_TEXT || s.text(c).empty() || s.text(c).size() > maxIdBytes)
                bad = cat(columns[c - 1], ": expected text of 1 to ", maxIdBytes, " bytes");
        if (bad.empty() && s.type(5) != SQLITE_INTEGER) bad = "purchased_ms: expected an integer";
        if (!bad.empty()) {
            Log::error(cat(impl_->name(), ": table purchases, row seq ", s.i64(0), ": ", bad, "; skipped"));
            continue;
        }
        out.push_back({s.text(1), s.text(2), s.text(3), finished, s.i64(5)});
    }
    return out;
}
