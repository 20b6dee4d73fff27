/*
 * Keeps purchases in one SQLite table and tells the finished from the unfinished. open() and
 * openInMemory() give SqliteFile a Setup whose callbacks set and clear `db`; while it is null,
 * record() returns an empty id, finish() false and entries() nothing. record() adds a row with
 * finished = 0 and returns its transaction id, which finish() later uses to mark that row. Both go
 * through Impl::write, which may run the same write twice, on different connections.
 */
#include "platform/services/local/StoreLedger.h"

#include "platform/store/SqliteStatement.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/store/SqliteFile.h"

#include <chrono>
#include <filesystem>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

// STRICT: SQLite itself refuses a value of the wrong type in a file we made; rows of a file made
// elsewhere are checked as they are read.
// A purchase is money: FULL syncs every commit (about 0.3 ms, a few times per session).
const char* schemaSql = R"(
PRAGMA synchronous=FULL;
CREATE TABLE IF NOT EXISTS purchases(
    seq INTEGER PRIMARY KEY, transaction_id TEXT NOT NULL UNIQUE, product_id TEXT NOT NULL,
    store_id TEXT NOT NULL, finished INTEGER NOT NULL CHECK(finished IN (0, 1)),
    purchased_ms INTEGER NOT NULL, finished_ms INTEGER NOT NULL) STRICT;
)";

// Has to name the columns that schemaSql creates, as prepareTables() is given both.
const SqliteFile::Columns ledgerColumns = {
    {"purchases", {"seq", "transaction_id", "product_id", "store_id", "finished", "purchased_ms", "finished_ms"}}};
constexpr size_t maxIdBytes = 200;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Device::utcNow().time_since_epoch()).count();
}

using sqlitedb::Statement;

} // namespace

struct PurchaseLedger::Impl {
    SqliteFile file;
    sqlite3* db = nullptr;
    // Closed here, while `db` is still alive, because the release callback writes to it; the
    // members are destroyed only after this body.
    ~Impl() { file.close(); }

    std::string name() const { return file.path().empty() ? std::string("purchase ledger (memory)") : file.path(); }

    bool exec(const char* sql, std::string& why) { return sqlitedb::exec(db, sql, why); }

    SqliteFile::Setup setup(const std::string& path) {
        SqliteFile::Setup s;
        s.what = "purchase ledger";
        s.path = path;
        // Captures `this`, so the Impl must not move; the ledger holds it by unique_ptr.
        s.prepare = [this](sqlite3* conn, bool onFile, std::string& why) {
            db = conn;
            return SqliteFile::prepareTables(db, onFile, schemaSql, ledgerColumns, why);
        };
        s.release = [this](sqlite3*) { db = nullptr; };
        return s;
    }

    // Runs one write (a transaction or a statement; run returns SQLITE_OK or SQLite's code). A
    // failing disk moves the ledger to memory, where the write is made again: a paid purchase is
    // kept for this run and reaches the file when it can be written.
    // why holds SQLite's message of the last failure.
    template <class F> int write(F&& run, std::string& why) {
        file.retry();
        int rc = run();
        // After a fallback `db` is another connection, so `run` has to read it anew and start from
        // the beginning each time.
        if (rc != SQLITE_OK && file.fallBack(rc, why)) rc = run();
        return rc;
    }
};

PurchaseLedger::PurchaseLedger() : impl_(std::make_unique<Impl>()) {}
PurchaseLedger::~PurchaseLedger() = default;

const std::string& PurchaseLedger::path() const {
    return impl_->file.path();
}

void PurchaseLedger::openInMemory() {
    impl_->file.openInMemory(impl_->setup(""));
}

bool PurchaseLedger::open(const std::string& dataDir) {
    return impl_->file.open(impl_->setup((fs::path(dataDir) / fileName).string()));
}

bool PurchaseLedger::retryFile() {
    return impl_->file.retry(true);
}

std::string PurchaseLedger::record(const std::string& productId, const std::string& storeSpecificId) {
    if (!impl_->db) return "";
    std::string id;
    std::string why;
    int rc = impl_->write([&] {
        sqlite3* db = impl_->db;
        // IMMEDIATE takes the write lock before the highest seq is read, so no other connection
        // can pick the same number in between.
        if (!impl_->exec("BEGIN IMMEDIATE", why)) return sqlite3_extended_errcode(db);
        int64_t seq = 1;
        {
            // An empty table gives 0 + 1 = 1. The braces end this statement before the insert and
            // the commit.
            Statement s(db, "SELECT COALESCE(MAX(seq), 0) + 1 FROM purchases");
            if (s.prepared() && s.step() == SQLITE_ROW && s.type(0) == SQLITE_INTEGER) seq = s.i64(0);
        }
        int64_t at = nowMs();
        // A seq of 5 at 1700000000000 gives "LOCAL.5.1700000000000". The time keeps ids apart when
        // a fresh file starts again at 1.
        id = cat("LOCAL.", seq, ".", at);
        Statement insert(db, "INSERT INTO purchases(seq, transaction_id, product_id, store_id, finished, "
                             "purchased_ms, finished_ms) VALUES(?, ?, ?, ?, 0, ?, 0)");
        bool ok = insert.prepared() &&
                  insert.bind(1, seq).bind(2, id).bind(3, productId).bind(4, storeSpecificId).bind(5, at).step() ==
                      SQLITE_DONE;
        if (ok && impl_->exec("COMMIT", why)) return SQLITE_OK;
        // The code and message are read before ROLLBACK, which would replace them. Some failures
        // have already rolled the transaction back; autocommit is then on and a second ROLLBACK
        // would fail.
        int failed = sqlite3_extended_errcode(db);
        why = sqlite3_errmsg(db);
        std::string ignored;
        if (!sqlite3_get_autocommit(db)) impl_->exec("ROLLBACK", ignored);
        // A failure must not come back as SQLITE_OK, or write() would count it as recorded.
        return failed == SQLITE_OK ? SQLITE_ERROR : failed;
    }, why);
    if (rc != SQLITE_OK) {
        Log::error(cat(impl_->name(), ": cannot record a purchase of ", productId, ": ", why));
        return "";
    }
    return id;
}

bool PurchaseLedger::finish(const std::string& transactionId) {
    if (!impl_->db) return false;
    std::string why;
    int rc = impl_->write([&] {
        Statement s(impl_->db, "UPDATE purchases SET finished = 1, finished_ms = ? WHERE transaction_id = ? AND "
                               "finished = 0");
        if (s.prepared() && s.bind(1, nowMs()).bind(2, transactionId).step() == SQLITE_DONE) return SQLITE_OK;
        why = sqlite3_errmsg(impl_->db);
        return sqlite3_extended_errcode(impl_->db);
    }, why);
    if (rc != SQLITE_OK) {
        Log::error(cat(impl_->name(), ": cannot mark ", transactionId, " finished: ", why));
        return false;
    }
    // One row changed means this call finished it. An unknown id or a purchase finished earlier
    // changes none and gives false with no error logged; `finished = 0` in the WHERE also keeps
    // the first finish time.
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
        // Columns 1 to 3 of the query match columns[0] to columns[2]; the first bad one ends the
        // loop and is the one named in the log.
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
