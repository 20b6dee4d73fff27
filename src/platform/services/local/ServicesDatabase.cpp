/*
 * Keeps players, achievements, scores and saved games in one SQLite database, together with this
 * device's signed-in player and the saves waiting to be sent. Calls that touch the tables hold the
 * mutex throughout. Rows go through RowCheck before they reach a caller, and changes made of
 * several statements run inside a Transaction that rolls back on an early return. Commits that
 * compete with a newer revision are stored beside the saved game, and the next openSave picks one
 * version and sets the others aside. The database has to be opened, on file or in memory, before
 * it is used.
 */
#include "platform/services/local/ServicesDatabase.h"

#include "platform/services/SavedGameRules.h"
#include "platform/store/SqliteStatement.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/store/SqliteFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

using sqlitedb::Statement;

// STRICT tables: SQLite itself refuses a value of the wrong type in a file we made. A file made
// elsewhere may still hold anything, so every row read is checked too.
//
// WAL (set by SqliteFile) keeps a reader (the selection screen) from blocking a writer (the
// server); NORMAL syncs at checkpoints only, which is durable enough for scores and saves.
const char* schemaSql = R"(
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS players(
    id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, created_ms INTEGER NOT NULL) STRICT;
CREATE TABLE IF NOT EXISTS achievements(
    player INTEGER NOT NULL, id TEXT NOT NULL, progress REAL NOT NULL, unlocked_ms INTEGER NOT NULL,
    updated_ms INTEGER NOT NULL, PRIMARY KEY(player, id)) STRICT;
CREATE TABLE IF NOT EXISTS scores(
    player INTEGER NOT NULL, board TEXT NOT NULL, best INTEGER NOT NULL, last INTEGER NOT NULL,
    updated_ms INTEGER NOT NULL, PRIMARY KEY(player, board)) STRICT;
CREATE TABLE IF NOT EXISTS saved_games(
    player INTEGER NOT NULL, name TEXT NOT NULL, revision INTEGER NOT NULL, data BLOB NOT NULL,
    played_ms INTEGER NOT NULL, description TEXT NOT NULL, modified_ms INTEGER NOT NULL,
    PRIMARY KEY(player, name)) STRICT;
CREATE TABLE IF NOT EXISTS saved_game_conflicts(
    seq INTEGER PRIMARY KEY, player INTEGER NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL,
    played_ms INTEGER NOT NULL, description TEXT NOT NULL, modified_ms INTEGER NOT NULL) STRICT;
CREATE TABLE IF NOT EXISTS pending_commits(
    player INTEGER NOT NULL, name TEXT NOT NULL, base_revision INTEGER NOT NULL, data BLOB NOT NULL,
    played_ms INTEGER NOT NULL, description TEXT NOT NULL, queued_ms INTEGER NOT NULL,
    PRIMARY KEY(player, name)) STRICT;
CREATE TABLE IF NOT EXISTS device_session(
    slot INTEGER PRIMARY KEY CHECK(slot = 1), player_id INTEGER NOT NULL, player_name TEXT NOT NULL) STRICT;
)";

// Names the same tables and columns as schemaSql; setup hands both to prepareTables, so a change
// to one has to be made in the other. The static map is built once and shared by later calls.
const SqliteFile::Columns& expectedColumns() {
    static const SqliteFile::Columns columns = {
        {"players", {"id", "name", "created_ms"}},
        {"achievements", {"player", "id", "progress", "unlocked_ms", "updated_ms"}},
        {"scores", {"player", "board", "best", "last", "updated_ms"}},
        {"saved_games", {"player", "name", "revision", "data", "played_ms", "description", "modified_ms"}},
        {"saved_game_conflicts",
         {"seq", "player", "name", "data", "played_ms", "description", "modified_ms"}},
        {"pending_commits",
         {"player", "name", "base_revision", "data", "played_ms", "description", "queued_ms"}},
        {"device_session", {"slot", "player_id", "player_name"}},
    };
    return columns;
}

// Whole milliseconds since the clock's epoch, the fraction cut off. Device supplies the time, so
// stamps follow its clock, and a clock set back gives a later save a smaller stamp.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Device::utcNow().time_since_epoch()).count();
}

// Gives the words after "found" in RowCheck's messages. The default covers SQLITE_NULL, the one
// remaining column type.
const char* typeName(int type) {
    switch (type) {
    case SQLITE_INTEGER:
        return "an integer";
    case SQLITE_FLOAT:
        return "a real number";
    case SQLITE_TEXT:
        return "text";
    case SQLITE_BLOB:
        return "a blob";
    default:
        return "null";
    }
}

// Reads the columns of one row, checking each one's type and range; the first fault is kept.
class RowCheck {
public:
    // Holds a reference to the statement and reads whatever row it stands on, so make a new
    // RowCheck after each step and do not let it outlive the statement.
    RowCheck(const Statement& s, std::string where) : s_(s), where_(std::move(where)) {}

    // out is written before the range is tested, so after a false it may hold the refused value.
    // Without limits any 64-bit integer passes.
    bool integer(int col, const char* name, int64_t& out, int64_t min = std::numeric_limits<int64_t>::min(),
                 int64_t max = std::numeric_limits<int64_t>::max()) {
        if (!is(col, name, SQLITE_INTEGER, "an integer")) return false;
        out = s_.i64(col);
        if (out < min || out > max) return fail(cat(name, ": ", out, " is outside ", min, "..", max));
        return true;
    }
    bool real(int col, const char* name, double& out, double min, double max) {
        int t = s_.type(col);
        // An integer is accepted as well, since 40 is as good a progress as 40.0.
        if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) return wrong(col, name, "a number");
        out = s_.real(col);
        // Written as "not inside" rather than "outside", so that NaN, for which both comparisons
        // are false, is refused too.
        if (!(out >= min && out <= max)) return fail(cat(name, ": ", out, " is outside ", min, "..", max));
        return true;
    }
    bool text(int col, const char* name, std::string& out, bool (*valid)(const std::string&)) {
        if (!is(col, name, SQLITE_TEXT, "text")) return false;
        out = s_.text(col);
        // A null valid means that any text will do. The message quotes at most 40 bytes of the
        // value, so a damaged row cannot flood the log.
        if (valid && !valid(out))
            return fail(cat(name, ": \"", out.substr(0, 40), "\" is not an allowed value"));
        return true;
    }
    bool blob(int col, const char* name, std::vector<uint8_t>& out, size_t maxBytes) {
        if (!is(col, name, SQLITE_BLOB, "a blob")) return false;
        // The size is tested before the bytes are copied, so an oversized blob in a foreign file
        // does not cost its memory.
        int n = s_.bytes(col);
        if (size_t(n) > maxBytes) return fail(cat(name, ": ", n, " bytes, at most ", maxBytes));
        out = s_.blob(col);
        return true;
    }
    const std::string& error() const { return error_; }

private:
    // wrong returns false after noting the fault, so this is one expression: true for the right
    // type, otherwise false with the message set.
    bool is(int col, const char* name, int type, const char* expected) {
        return s_.type(col) == type || wrong(col, name, expected);
    }
    bool wrong(int col, const char* name, const char* expected) {
        return fail(cat(name, ": expected ", expected, ", found ", typeName(s_.type(col))));
    }
    bool fail(const std::string& what) {
        // Later faults do not replace the first. Callers chain the checks with && or ||, so the
        // message names the column at which reading stopped.
        if (error_.empty()) error_ = cat(where_, ": ", what);
        return false;
    }
    const Statement& s_;
    std::string where_;
    std::string error_;
};

// Logs the failure and returns it as Internal with the same text. Methods that return nothing call
// it for the log line alone and drop the outcome.
CloudOutcome dbFailure(const std::string& file, const std::string& what, const std::string& why) {
    std::string line = cat(file, ": ", what, ": ", why);
    Log::error(line);
    return CloudOutcome::fail(ServicesStatus::Internal, line);
}

// Takes RowCheck's message as it is, since that already names the database, the table and the row.
CloudOutcome damagedRow(const std::string& why) {
    Log::error(why);
    return CloudOutcome::fail(ServicesStatus::Internal, why);
}

} // namespace

struct ServicesDatabase::Impl {
    SqliteFile sqlite;
    // Borrowed from sqlite: set by the prepare callback, cleared by release, null while no
    // database is open. It can change when a Transaction starts, so read it after that point and
    // do not keep a copy across calls.
    sqlite3* db = nullptr;
    std::string path;
    // Closes in the destructor body, while db and the other members still exist for the release
    // callback to write to.
    ~Impl() { sqlite.close(); }
    bool inMemory() const { return !sqlite.onFile(); }

    bool exec(const char* sql, std::string& why) { return sqlitedb::exec(db, sql, why); }

    // Describes how to open a connection. Both callbacks capture this, so an Impl must not move;
    // the unique_ptr in ServicesDatabase keeps it in place.
    SqliteFile::Setup setup(const std::string& at) {
        SqliteFile::Setup s;
        s.what = "services database";
        s.path = at;
        s.extraFlags = SQLITE_OPEN_FULLMUTEX;
        s.prepare = [this](sqlite3* conn, bool onFile, std::string& why) {
            // Set before the tables are prepared, so db already points at the new connection when
            // the first statement runs on it. The schema uses IF NOT EXISTS, so preparing a file
            // that has its tables changes nothing in them.
            db = conn;
            return SqliteFile::prepareTables(db, onFile, schemaSql, expectedColumns(), why);
        };
        s.release = [this](sqlite3*) { db = nullptr; };
        return s;
    }

    void closeDb() { sqlite.close(); }

    void openMemory() {
        sqlite.openInMemory(setup(""));
        path.clear();
    }

    // Makes the prefix of a damage report, such as "PATH: players row #3", so the row can be found
    // from the log.
    std::string where(const char* table, const std::string& key) const {
        return cat(file(), ": ", table, " row ", key);
    }
    // Asks where the data is now and not where it was meant to be: after a fall back to memory
    // this says so, even though path still holds the file's name.
    std::string file() const { return inMemory() ? std::string("services database (memory)") : path; }

    // A transaction that rolls back unless committed.
    struct Transaction {
        // Lives on the stack of one method, under the mutex. Declare it before the statements that
        // use it, so they are destroyed first and none is still active when the destructor rolls
        // back.
        Impl& impl;
        bool open = false;
        explicit Transaction(Impl& i) : impl(i) {
            // A database working from memory after a disk fault goes back to its file here when it can.
            impl.sqlite.retry();
            std::string why;
            // IMMEDIATE takes the write lock at the start. With a plain BEGIN another process
            // could write between this method's read and its own write, and a revision read here
            // would be out of date.
            open = impl.exec("BEGIN IMMEDIATE", why);
            if (!open) error = why;
        }
        // Each return before commit lands here and undoes what was done, so the methods need no
        // clean-up of their own when a statement fails.
        ~Transaction() {
            std::string why;
            if (open) impl.exec("ROLLBACK", why);
        }
        bool commit() {
            std::string why;
            // Cleared before COMMIT runs, so the destructor does not roll back a second time. A
            // failed COMMIT can leave the transaction open in SQLite, hence the explicit ROLLBACK
            // below.
            open = false;
            if (!impl.exec("COMMIT", why)) {
                impl.exec("ROLLBACK", why);
                error = why;
                return false;
            }
            return true;
        }
        std::string error;
    };

    // Reads one saved-game version (current or conflicting) with every column checked.
    struct Version {
        int64_t seq = 0;
        // Stays 0 for competing versions, whose table has no such column, and for a saved game
        // that does not exist yet. Rows that exist start at 1.
        int64_t revision = 0;
        std::vector<uint8_t> data;
        int64_t playedMs = 0;
        std::string description;
        int64_t modifiedMs = 0;
    };
    // Expects data, played_ms, description and modified_ms side by side from firstColumn on. Both
    // SELECTs in openSave put one column of their own in front and pass 1, so a change to their
    // order has to be made here too.
    bool readVersion(const Statement& s, int firstColumn, const std::string& rowWhere, Version& v,
                     std::string& error) {
        RowCheck row(s, rowWhere);
        int c = firstColumn;
        bool ok = row.blob(c, "data", v.data, CloudLimits::maxSaveBytes) &&
                  row.integer(c + 1, "played_ms", v.playedMs, 0) &&
                  row.text(c + 2, "description", v.description, &CloudLimits::isDescription) &&
                  row.integer(c + 3, "modified_ms", v.modifiedMs, 0);
        if (!ok) error = row.error();
        return ok;
    }

    // Writes a version that lost a settlement as NAME~other-N: a free slot, else the slot
    // holding the oldest such version. "" or why it failed; `as` is the name used.
    std::string keepOtherVersion(int64_t player, const std::string& name, const Version& v, std::string& as) {
        // Has to run inside the caller's transaction: it searches for a slot and then writes it in
        // separate statements, and the caller undoes the whole settlement if this fails.
        int slot = 0;
        int64_t oldest = std::numeric_limits<int64_t>::max();
        for (int n = 1; n <= SavedGameRules::maxOtherVersions; ++n) {
            Statement s(db, "SELECT modified_ms FROM saved_games WHERE player = ? AND name = ?");
            s.bind(1, player).bind(2, SavedGameRules::otherVersionName(name, n));
            int rc = s.step();
            // No row under this name means the slot is free, and the first free one is taken
            // without looking at the rest.
            if (rc == SQLITE_DONE) {
                slot = n;
                break;
            }
            if (rc != SQLITE_ROW) return s.error();
            // A date that is not an integer counts as 0, the oldest possible, so a damaged slot is
            // overwritten before a good one.
            int64_t modified = s.type(0) == SQLITE_INTEGER ? s.i64(0) : 0;
            // Strictly less, so the lower number wins a tie: with slots dated 500, 300 and 300,
            // slot 2 is replaced.
            if (modified < oldest) oldest = modified, slot = n;
        }
        as = SavedGameRules::otherVersionName(name, slot);
        // A new slot starts at revision 1. Replacing an old one raises its revision, because the
        // name now holds other data: a slot at revision 3 becomes 4.
        Statement s(db,
                    "INSERT INTO saved_games(player, name, revision, data, played_ms, description, modified_ms) "
                    "VALUES(?, ?, 1, ?, ?, ?, ?) ON CONFLICT(player, name) DO UPDATE SET "
                    "revision = revision + 1, data = excluded.data, played_ms = excluded.played_ms, "
                    "description = excluded.description, modified_ms = excluded.modified_ms");
        s.bind(1, player).bind(2, as).bindBlob(3, v.data).bind(4, v.playedMs);
        // The description is marked as that of an other version, while the original modified_ms is
        // kept. That date is what decides later which slot is the oldest.
        s.bind(5, SavedGameRules::otherVersionDescription(v.description)).bind(6, v.modifiedMs);
        if (s.step() != SQLITE_DONE) return s.error();
        return "";
    }
};

ServicesDatabase::ServicesDatabase() : impl_(std::make_unique<Impl>()) {}

ServicesDatabase::~ServicesDatabase() = default;

bool ServicesDatabase::open(const std::string& dataDir) {
    std::lock_guard lock(mutex_);
    // The path is stored before opening, because setup, and messages written once the file is
    // open, use it.
    impl_->path = (fs::path(dataDir) / fileName).string();
    return impl_->sqlite.open(impl_->setup(impl_->path));
}

void ServicesDatabase::openInMemory() {
    std::lock_guard lock(mutex_);
    impl_->openMemory();
}

void ServicesDatabase::close() {
    std::lock_guard lock(mutex_);
    impl_->closeDb();
}

const std::string& ServicesDatabase::path() const {
    return impl_->path;
}

std::string ServicesDatabase::describe() const {
    return impl_->file();
}

// ---- device session ----------------------------------------------------------------------

std::optional<CloudPlayer> ServicesDatabase::rememberedPlayer() {
    std::lock_guard lock(mutex_);
    if (!impl_->db) return std::nullopt;
    // The table's CHECK allows slot 1 only, so there is at most one remembered player.
    Statement s(impl_->db, "SELECT player_id, player_name FROM device_session WHERE slot = 1");
    if (!s.prepared() || s.step() != SQLITE_ROW) return std::nullopt;
    CloudPlayer p;
    RowCheck row(s, impl_->where("device_session", "1"));
    // A damaged row counts as nobody signed in and is not deleted here; the next rememberPlayer
    // overwrites it.
    if (!row.integer(0, "player_id", p.id, 1) ||
        !row.text(1, "player_name", p.name, &CloudLimits::isPlayerName)) {
        Log::error(row.error() + "; this device is signed out");
        return std::nullopt;
    }
    return p;
}

void ServicesDatabase::rememberPlayer(const CloudPlayer& player) {
    std::lock_guard lock(mutex_);
    if (!impl_->db) return;
    // Slot 1 is written whether or not it was filled, so signing in as another player replaces the
    // first. A failure is logged and not returned: this run goes on, but the sign-in will not be
    // remembered.
    Statement s(
        impl_->db,
        "INSERT INTO device_session(slot, player_id, player_name) VALUES(1, ?, ?) "
        "ON CONFLICT(slot) DO UPDATE SET player_id = excluded.player_id, player_name = excluded.player_name");
    s.bind(1, player.id).bind(2, player.name);
    if (s.step() != SQLITE_DONE) dbFailure(impl_->file(), "remembering the signed-in player", s.error());
}

void ServicesDatabase::forgetPlayer() {
    std::lock_guard lock(mutex_);
    if (!impl_->db) return;
    // No WHERE is needed, as the table holds one row at most. Deleting from an empty table also
    // succeeds, so signing out twice does no harm.
    Statement s(impl_->db, "DELETE FROM device_session");
    if (s.step() != SQLITE_DONE) dbFailure(impl_->file(), "forgetting the signed-in player", s.error());
}

void ServicesDatabase::keepCopy(int64_t player, const SavedGameMetadata& meta,
                                const std::vector<uint8_t>& data) {
    // These are limits the reading side applies as well: a row with revision 0 or an overlong
    // description would later be refused as damaged. A copy that breaks them is left out without a
    // message.
    if (!CloudLimits::isSaveName(meta.name) || data.size() > CloudLimits::maxSaveBytes || meta.revision < 1 ||
        !CloudLimits::isDescription(meta.description))
        return;
    std::lock_guard lock(mutex_);
    if (!impl_->db) return;
    // Stores the revision given in meta and does not count up from the row here, so the copy
    // carries the number of its source. An older copy under the same name is overwritten without a
    // comparison.
    Statement s(impl_->db,
                "INSERT INTO saved_games(player, name, revision, data, played_ms, description, modified_ms) "
                "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(player, name) DO UPDATE SET "
                "revision = excluded.revision, data = excluded.data, played_ms = excluded.played_ms, "
                "description = excluded.description, modified_ms = excluded.modified_ms");
    s.bind(1, player).bind(2, meta.name).bind(3, meta.revision).bindBlob(4, data);
    // Reading refuses negative times, so a negative one is stored as 0 here and the copy stays
    // readable.
    s.bind(5, std::max<int64_t>(0, meta.playedTimeMs)).bind(6, meta.description);
    s.bind(7, std::max<int64_t>(0, meta.modifiedUnixMs));
    if (s.step() != SQLITE_DONE) dbFailure(impl_->file(), "keeping a copy of a saved game", s.error());
}

bool ServicesDatabase::queueCommit(const PendingCommit& c) {
    // Refuses what pendingCommits would leave out as damaged when reading, so the caller learns
    // now, from false, that the save was not queued.
    if (!CloudLimits::isSaveName(c.name) || c.data.size() > CloudLimits::maxSaveBytes || c.baseRevision < 0 ||
        c.playedMs < 0 || !CloudLimits::isDescription(c.description))
        return false;
    std::lock_guard lock(mutex_);
    if (!impl_->db) return false;
    // One save waits per player and name. The update leaves base_revision out on purpose of the
    // key: a save queued from revision 3 and then replaced by one given with revision 4 keeps 3
    // with the newer data. The new queued_ms moves it to the end of the sending order.
    Statement s(impl_->db,
                "INSERT INTO pending_commits(player, name, base_revision, data, played_ms, description, queued_ms) "
                "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(player, name) DO UPDATE SET "
                "data = excluded.data, played_ms = excluded.played_ms, description = excluded.description, "
                "queued_ms = excluded.queued_ms");
    s.bind(1, c.player).bind(2, c.name).bind(3, c.baseRevision).bindBlob(4, c.data).bind(5, c.playedMs);
    s.bind(6, c.description).bind(7, nowMs());
    if (s.step() != SQLITE_DONE) {
        dbFailure(impl_->file(), "keeping a save to send later", s.error());
        return false;
    }
    return true;
}

std::vector<ServicesDatabase::PendingCommit> ServicesDatabase::pendingCommits() {
    std::lock_guard lock(mutex_);
    std::vector<PendingCommit> out;
    if (!impl_->db) return out;
    // Oldest first, so saves go out in the order they were queued; rowid settles two queued in the
    // same millisecond.
    Statement s(impl_->db, "SELECT player, name, base_revision, data, played_ms, description FROM pending_commits "
                           "ORDER BY queued_ms, rowid");
    if (!s.prepared()) {
        dbFailure(impl_->file(), "reading the saves to send", s.error());
        return out;
    }
    while (s.step() == SQLITE_ROW) {
        PendingCommit c;
        // Numbers the row by the good ones read so far: after two good rows a damaged third is
        // reported as #3, and so is a damaged one right after it.
        RowCheck row(s, impl_->where("pending_commits", cat("#", out.size() + 1)));
        if (!row.integer(0, "player", c.player, 1) || !row.text(1, "name", c.name, &CloudLimits::isSaveName) ||
            !row.integer(2, "base_revision", c.baseRevision, 0) ||
            !row.blob(3, "data", c.data, CloudLimits::maxSaveBytes) || !row.integer(4, "played_ms", c.playedMs, 0) ||
            !row.text(5, "description", c.description, &CloudLimits::isDescription)) {
            // The row is passed over but stays in the table, so it is reported again on each read
            // until it is replaced or dropped.
            Log::error(row.error() + "; that save is not sent");
            continue;
        }
        out.push_back(std::move(c));
    }
    return out;
}

void ServicesDatabase::dropPendingCommit(int64_t player, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!impl_->db) return;
    // Matches by player and name alone, so it removes whatever version is queued at that moment.
    // Call it once the queued save has been dealt with.
    Statement s(impl_->db, "DELETE FROM pending_commits WHERE player = ? AND name = ?");
    s.bind(1, player).bind(2, name);
    if (s.step() != SQLITE_DONE) dbFailure(impl_->file(), "forgetting a sent save", s.error());
}

// ---- players -----------------------------------------------------------------------------

CloudOutcome ServicesDatabase::listPlayers(std::vector<CloudPlayer>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    // The limit is the same number at which addPlayer stops adding. It counts rows read, so
    // damaged rows take up places too.
    Statement s(impl_->db, "SELECT id, name FROM players ORDER BY id LIMIT ?");
    if (!s.prepared()) return dbFailure(impl_->file(), "listing players", s.error());
    s.bind(1, int64_t(CloudLimits::maxPlayers));
    while (s.step() == SQLITE_ROW) {
        CloudPlayer p;
        RowCheck row(s, impl_->where("players", "#" + std::to_string(out.size() + 1)));
        // A damaged row leaves that one player out; the others can still sign in.
        if (!row.integer(0, "id", p.id, 1) || !row.text(1, "name", p.name, &CloudLimits::isPlayerName)) {
            Log::error(row.error() + "; left out of the player list");
            continue;
        }
        out.push_back(std::move(p));
    }
    // The loop ends on anything but a row. Only SQLITE_DONE means the list is complete; any other
    // code is an error part of the way through.
    if (s.rc() != SQLITE_DONE) return dbFailure(impl_->file(), "listing players", s.error());
    return {};
}

CloudOutcome ServicesDatabase::findPlayer(int64_t id, CloudPlayer& out) {
    std::lock_guard lock(mutex_);
    Statement s(impl_->db, "SELECT id, name FROM players WHERE id = ?");
    if (!s.prepared()) return dbFailure(impl_->file(), "finding a player", s.error());
    s.bind(1, id);
    int rc = s.step();
    // A missing player is reported as NotSignedIn and not as a database failure: a remembered id
    // may belong to a player this database does not hold.
    if (rc == SQLITE_DONE) return CloudOutcome::fail(ServicesStatus::NotSignedIn, cat("no player ", id));
    if (rc != SQLITE_ROW) return dbFailure(impl_->file(), "finding a player", s.error());
    RowCheck row(s, impl_->where("players", std::to_string(id)));
    if (!row.integer(0, "id", out.id, 1) || !row.text(1, "name", out.name, &CloudLimits::isPlayerName))
        return damagedRow(row.error());
    return {};
}

CloudOutcome ServicesDatabase::addPlayer(const std::string& name, CloudPlayer& out) {
    if (!CloudLimits::isPlayerName(name))
        return CloudOutcome::fail(ServicesStatus::BadInput,
                                  "a player name is 1 to 40 characters of printable text");
    std::lock_guard lock(mutex_);
    // Counting, inserting and reading the id back have to see the same table, so they share one
    // transaction; otherwise two processes could both pass the limit.
    Impl::Transaction t(*impl_);
    if (!t.open) return dbFailure(impl_->file(), "adding a player", t.error);
    {
        // The extra braces end the counting statement before the insert starts.
        Statement count(impl_->db, "SELECT count(*) FROM players");
        if (count.step() == SQLITE_ROW && count.i64(0) >= int64_t(CloudLimits::maxPlayers))
            return CloudOutcome::fail(ServicesStatus::BadInput,
                                      cat("at most ", CloudLimits::maxPlayers, " players"));
    }
    // A name that exists already is left as it is and does not fail, so adding the same name twice
    // gives the same player.
    Statement insert(impl_->db,
                     "INSERT INTO players(name, created_ms) VALUES(?, ?) ON CONFLICT(name) DO NOTHING");
    insert.bind(1, name).bind(2, nowMs());
    if (insert.step() != SQLITE_DONE) return dbFailure(impl_->file(), "adding a player", insert.error());
    // The id is read by name and not taken from the last insert, because after DO NOTHING there
    // was no insert and that number would belong to another row.
    Statement s(impl_->db, "SELECT id FROM players WHERE name = ?");
    s.bind(1, name);
    if (s.step() != SQLITE_ROW) return dbFailure(impl_->file(), "adding a player", s.error());
    RowCheck row(s, impl_->where("players", "\"" + name + "\""));
    if (!row.integer(0, "id", out.id, 1)) return damagedRow(row.error());
    out.name = name;
    // out is already filled at this point, but the player exists only once this succeeds.
    if (!t.commit()) return dbFailure(impl_->file(), "adding a player", t.error);
    return {};
}

// ---- achievements and leaderboards -------------------------------------------------------

CloudOutcome ServicesDatabase::reportAchievement(int64_t player, const std::string& id, double progress) {
    if (!CloudLimits::isId(id))
        return CloudOutcome::fail(ServicesStatus::BadInput,
                                  "an achievement id is 1 to 128 of A-Z a-z 0-9 - . _");
    // Tested before clamp, which returns NaN unchanged.
    if (std::isnan(progress)) return CloudOutcome::fail(ServicesStatus::BadInput, "progress is not a number");
    progress = std::clamp(progress, 0.0, 100.0);
    std::lock_guard lock(mutex_);
    // Taken once, so the unlock time and the update time of the same report are equal.
    int64_t now = nowMs();
    // Progress only grows; the unlock time is the first report that reached 100.
    Statement s(
        impl_->db,
        "INSERT INTO achievements(player, id, progress, unlocked_ms, updated_ms) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(player, id) DO UPDATE SET "
        "progress = max(progress, excluded.progress), "
        "unlocked_ms = CASE WHEN unlocked_ms = 0 THEN excluded.unlocked_ms ELSE unlocked_ms END, "
        "updated_ms = excluded.updated_ms");
    if (!s.prepared()) return dbFailure(impl_->file(), "reporting an achievement", s.error());
    // Below 100 the unlock time is sent as 0, which the statement reads as "not unlocked". Reports
    // of 40, 100 and 60 leave progress 100 and the time of the second: the third brings 0, but a
    // time is already set and stays.
    s.bind(1, player)
        .bind(2, id)
        .bind(3, progress)
        .bind(4, progress >= 100.0 ? now : int64_t(0))
        .bind(5, now);
    if (s.step() != SQLITE_DONE) return dbFailure(impl_->file(), "reporting an achievement", s.error());
    return {};
}

CloudOutcome ServicesDatabase::reportScore(int64_t player, const std::string& board, int64_t score) {
    if (!CloudLimits::isId(board))
        return CloudOutcome::fail(ServicesStatus::BadInput,
                                  "a leaderboard id is 1 to 128 of A-Z a-z 0-9 - . _");
    std::lock_guard lock(mutex_);
    // ?3 fills best and last on the first report. After that they part: scores of 50 and then 30
    // leave best 50 and last 30.
    Statement s(
        impl_->db,
        "INSERT INTO scores(player, board, best, last, updated_ms) VALUES(?1, ?2, ?3, ?3, ?4) "
        "ON CONFLICT(player, board) DO UPDATE SET best = max(best, excluded.best), last = excluded.last, "
        "updated_ms = excluded.updated_ms");
    if (!s.prepared()) return dbFailure(impl_->file(), "reporting a score", s.error());
    s.bind(1, player).bind(2, board).bind(3, score).bind(4, nowMs());
    if (s.step() != SQLITE_DONE) return dbFailure(impl_->file(), "reporting a score", s.error());
    return {};
}

CloudOutcome ServicesDatabase::achievements(int64_t player, std::vector<AchievementState>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    Statement s(impl_->db, "SELECT id, progress, unlocked_ms FROM achievements WHERE player = ? ORDER BY id");
    if (!s.prepared()) return dbFailure(impl_->file(), "reading achievements", s.error());
    s.bind(1, player);
    while (s.step() == SQLITE_ROW) {
        AchievementState a;
        RowCheck row(s, impl_->where("achievements", cat("(player ", player, ", #", out.size() + 1, ")")));
        // A damaged achievement is left out of the list and the others are still returned. Callers
        // therefore see it as missing, not as an entry with progress 0.
        if (!row.text(0, "id", a.id, &CloudLimits::isId) || !row.real(1, "progress", a.progress, 0, 100) ||
            !row.integer(2, "unlocked_ms", a.unlockedUnixMs, 0)) {
            Log::error(row.error() + "; shown as locked");
            continue;
        }
        out.push_back(std::move(a));
    }
    if (s.rc() != SQLITE_DONE) return dbFailure(impl_->file(), "reading achievements", s.error());
    return {};
}

CloudOutcome ServicesDatabase::standings(int64_t player, const std::vector<std::string>& boards,
                                         std::vector<BoardStanding>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    // Each board asked for gets one entry in the same order, even one nobody has played: that
    // entry has no score, rank 0 and 0 players.
    for (const std::string& board : boards) {
        BoardStanding st;
        st.board = board;
        Statement mine(impl_->db, "SELECT best FROM scores WHERE player = ? AND board = ?");
        if (!mine.prepared()) return dbFailure(impl_->file(), "reading a leaderboard", mine.error());
        mine.bind(1, player).bind(2, board);
        if (mine.step() == SQLITE_ROW) {
            RowCheck row(mine, impl_->where("scores", cat("(player ", player, ", \"", board, "\")")));
            // A best that is not an integer fails the check and is treated as no score, so one
            // damaged row does not fail the whole call.
            st.hasScore = row.integer(0, "best", st.best);
            if (!st.hasScore) Log::error(row.error() + "; shown without a score");
        }
        // Both numbers come from one pass over the board. SQLite orders text above any number, so
        // without the typeof test a damaged text value in a foreign file would count as better
        // than every score. coalesce gives 0 on an empty board, where sum is null.
        Statement counts(impl_->db,
                         "SELECT count(*), coalesce(sum(typeof(best) = 'integer' AND best > ?2), 0) "
                         "FROM scores WHERE board = ?1");
        counts.bind(1, board).bind(2, st.best);
        if (counts.step() != SQLITE_ROW)
            return dbFailure(impl_->file(), "ranking a leaderboard", counts.error());
        st.players = counts.i64(0);
        // Rank is one more than the number of strictly better scores, so equal scores share it:
        // among 90, 80, 80 and 50 both 80s are second and 50 is fourth. Without a score the count
        // means nothing and the rank is 0.
        st.rank = st.hasScore ? counts.i64(1) + 1 : 0;
        out.push_back(std::move(st));
    }
    return {};
}

// ---- saved games -------------------------------------------------------------------------

CloudOutcome ServicesDatabase::openSave(int64_t player, const std::string& name, ConflictPolicy policy,
                                        SavedGameMetadata& meta, std::vector<uint8_t>& data) {
    if (!CloudLimits::isSaveName(name))
        return CloudOutcome::fail(ServicesStatus::BadInput,
                                  "a saved game's name is 1 to 100 of A-Z a-z 0-9 - . _ ~");
    std::lock_guard lock(mutex_);
    Impl& db = *impl_;
    // Opening can write, as it settles competing versions, so the reads below already run under
    // the write lock and no commit can slip in between.
    Impl::Transaction t(db);
    if (!t.open) return dbFailure(db.file(), "opening a saved game", t.error);
    std::string key = cat("(player ", player, ", \"", name, "\")");

    bool exists = false;
    Impl::Version current;
    {
        Statement s(db.db, "SELECT revision, data, played_ms, description, modified_ms FROM saved_games "
                           "WHERE player = ? AND name = ?");
        if (!s.prepared()) return dbFailure(db.file(), "opening a saved game", s.error());
        s.bind(1, player).bind(2, name);
        int rc = s.step();
        if (rc == SQLITE_ROW) {
            exists = true;
            RowCheck row(s, db.where("saved_games", key));
            std::string error;
            // Damage in the current version stops the call before anything is deleted, so the
            // competing versions stay in their table.
            if (!row.integer(0, "revision", current.revision, 1)) return damagedRow(row.error());
            if (!db.readVersion(s, 1, db.where("saved_games", key), current, error)) return damagedRow(error);
        } else if (rc != SQLITE_DONE) {
            return dbFailure(db.file(), "opening a saved game", s.error());
        }
    }

    std::vector<Impl::Version> conflicts;
    {
        // seq grows with each commit, so versions are taken in the order they were committed.
        Statement s(db.db, "SELECT seq, data, played_ms, description, modified_ms FROM saved_game_conflicts "
                           "WHERE player = ? AND name = ? ORDER BY seq");
        if (!s.prepared()) return dbFailure(db.file(), "opening a saved game", s.error());
        s.bind(1, player).bind(2, name);
        while (s.step() == SQLITE_ROW) {
            Impl::Version v;
            std::string error;
            v.seq = s.i64(0);
            // A damaged competing version is dropped; the current one still opens.
            if (!db.readVersion(s, 1, db.where("saved_game_conflicts", cat(key, " #", conflicts.size() + 1)),
                                v, error)) {
                Log::error(error + "; that version is dropped");
                continue;
            }
            conflicts.push_back(std::move(v));
        }
    }

    bool touched = false;
    {
        // Clears the competing rows, including damaged ones that were skipped above. The good ones
        // are in memory now and are written back below; if that fails, the rollback restores these
        // rows.
        Statement s(db.db, "DELETE FROM saved_game_conflicts WHERE player = ? AND name = ?");
        s.bind(1, player).bind(2, name);
        if (s.step() != SQLITE_DONE) return dbFailure(db.file(), "settling a saved game", s.error());
        // Read at once, as the next statement would overwrite the count. It is true even when all
        // the competing rows were damaged and conflicts is empty, so that their removal is still
        // committed.
        touched = sqlite3_changes(db.db) > 0;
    }
    if (!conflicts.empty()) {
        // Holds pointers to current and into conflicts, so neither may be replaced or resized
        // until the settlement has been written.
        std::vector<Impl::Version*> versions;
        // When there is a current version it has index 0, which the test of keep against 0 below
        // relies on.
        if (exists) versions.push_back(&current);
        for (Impl::Version& v : conflicts)
            versions.push_back(&v);
        std::vector<SavedGameRules::Candidate> candidates;
        for (const Impl::Version* v : versions)
            candidates.push_back({v->playedMs, v->modifiedMs});
        // Candidates are in the same order as versions, so the index returned picks the matching
        // version.
        size_t keep = SavedGameRules::kept(candidates, policy);
        std::string keptAside;
        // Sets aside all versions but the chosen one. With current and two competing versions and
        // keep at 2, current and the first competitor each get a slot, and the second competitor
        // becomes the saved game.
        for (size_t i = 0; i < versions.size(); ++i) {
            if (i == keep) continue;
            std::string other;
            std::string why = db.keepOtherVersion(player, name, *versions[i], other);
            if (!why.empty()) return dbFailure(db.file(), "settling a saved game", why);
            keptAside += cat(keptAside.empty() ? "" : ", ", other);
        }
        // If the current version wins, its row is already right and keeps its revision. Otherwise
        // the winner is written over it, or as a new row when there was none.
        if (!exists || keep != 0) {
            Impl::Version chosen = std::move(*versions[keep]);
            // One above the replaced revision: 7 becomes 8, and a game that had only competing
            // versions starts at 1, since current.revision is still 0.
            chosen.revision = current.revision + 1;
            Statement s(
                db.db,
                "INSERT INTO saved_games(player, name, revision, data, played_ms, description, modified_ms) "
                "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(player, name) DO UPDATE SET "
                "revision = excluded.revision, data = excluded.data, played_ms = excluded.played_ms, "
                "description = excluded.description, modified_ms = excluded.modified_ms");
            s.bind(1, player)
                .bind(2, name)
                .bind(3, chosen.revision)
                .bindBlob(4, chosen.data)
                .bind(5, chosen.playedMs);
            s.bind(6, chosen.description).bind(7, chosen.modifiedMs);
            if (s.step() != SQLITE_DONE) return dbFailure(db.file(), "settling a saved game", s.error());
            // From here on current is the winner, so the log line and the answer below describe
            // what is now stored.
            current = std::move(chosen);
            exists = true;
        }
        Log::info(cat("game services: saved game \"", name, "\" of player ", player, ": ", versions.size(),
                      " versions settled, keeping the one played ", current.playedMs / 1000,
                      " s; set aside as ", keptAside));
    }
    // Without deleted rows nothing was written, so there is nothing to commit and the destructor's
    // rollback merely ends the transaction.
    if (touched && !t.commit()) return dbFailure(db.file(), "settling a saved game", t.error);

    // A saved game that does not exist is not an error: the caller gets metadata with just the
    // name set and empty data, and can commit to that name afterwards.
    meta = {};
    meta.name = name;
    data.clear();
    if (exists) {
        meta.description = current.description;
        meta.playedTimeMs = current.playedMs;
        meta.modifiedUnixMs = current.modifiedMs;
        meta.revision = current.revision;
        data = std::move(current.data);
    }
    return {};
}

CloudOutcome ServicesDatabase::commitSave(int64_t player, const std::string& name, int64_t baseRevision,
                                          const std::vector<uint8_t>& data, int64_t playedMs,
                                          const std::string& description, SavedGameMetadata& out) {
    // Input is checked before the lock is taken, so a refused commit does not wait for other calls
    // or start a transaction.
    if (!CloudLimits::isSaveName(name))
        return CloudOutcome::fail(ServicesStatus::BadInput,
                                  "a saved game's name is 1 to 100 of A-Z a-z 0-9 - . _ ~");
    if (data.size() > CloudLimits::maxSaveBytes)
        return CloudOutcome::fail(ServicesStatus::BadInput,
                                  cat("a saved game holds at most ", CloudLimits::maxSaveBytes, " bytes"));
    if (playedMs < 0 || baseRevision < 0)
        return CloudOutcome::fail(ServicesStatus::BadInput, "played time and revision cannot be negative");
    if (!CloudLimits::isDescription(description))
        return CloudOutcome::fail(ServicesStatus::BadInput, "a description is at most 1000 bytes of text");
    std::lock_guard lock(mutex_);
    Impl& db = *impl_;
    Impl::Transaction t(db);
    if (!t.open) return dbFailure(db.file(), "committing a saved game", t.error);

    // 0 stands for no saved game yet. A stored revision below 1 is refused as damaged, so the two
    // cases cannot be mixed up.
    int64_t current = 0;
    {
        Statement s(db.db, "SELECT revision FROM saved_games WHERE player = ? AND name = ?");
        s.bind(1, player).bind(2, name);
        int rc = s.step();
        if (rc == SQLITE_ROW) {
            RowCheck row(s, db.where("saved_games", cat("(player ", player, ", \"", name, "\")")));
            if (!row.integer(0, "revision", current, 1)) return damagedRow(row.error());
        } else if (rc != SQLITE_DONE) {
            return dbFailure(db.file(), "committing a saved game", s.error());
        }
    }
    int64_t now = nowMs();
    out = {};
    out.name = name;
    out.description = description;
    out.playedTimeMs = playedMs;
    out.modifiedUnixMs = now;
    // Compares the revision the caller started from with the stored one and gives one of three
    // results: refuse, write over, or keep beside the saved game.
    SavedGameRules::CommitKind kind = SavedGameRules::commitKind(baseRevision, current);
    // Returns before anything is written, so the stored game and its competing versions stay as
    // they were.
    if (kind == SavedGameRules::CommitKind::Refuse)
        return CloudOutcome::fail(ServicesStatus::Conflict,
                                  SavedGameRules::neverHadMessage(name, baseRevision, current));
    if (kind == SavedGameRules::CommitKind::Write) {
        Statement s(
            db.db,
            "INSERT INTO saved_games(player, name, revision, data, played_ms, description, modified_ms) "
            "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(player, name) DO UPDATE SET "
            "revision = excluded.revision, data = excluded.data, played_ms = excluded.played_ms, "
            "description = excluded.description, modified_ms = excluded.modified_ms");
        // The stored revision goes up by one with each accepted write: 4 becomes 5, and a first
        // save gets 1.
        s.bind(1, player).bind(2, name).bind(3, current + 1).bindBlob(4, data).bind(5, playedMs);
        s.bind(6, description).bind(7, now);
        if (s.step() != SQLITE_DONE) return dbFailure(db.file(), "committing a saved game", s.error());
        out.revision = current + 1;
    } else {
        // Another device committed since this one opened: both versions wait for the next open.
        Statement s(
            db.db,
            "INSERT INTO saved_game_conflicts(player, name, data, played_ms, description, modified_ms) "
            "VALUES(?, ?, ?, ?, ?, ?)");
        // The saved game itself is not touched. seq is left out of the insert, so SQLite numbers
        // the row, and openSave later reads the rows in that order.
        s.bind(1, player).bind(2, name).bindBlob(3, data).bind(4, playedMs).bind(5, description).bind(6, now);
        if (s.step() != SQLITE_DONE) return dbFailure(db.file(), "committing a saved game", s.error());
        // Reports the stored revision unchanged, because this commit did not replace the saved
        // game.
        out.revision = current;
        Log::info(cat("game services: saved game \"", name, "\" of player ", player,
                      " was committed from revision ", baseRevision, " over revision ", current,
                      "; the next open settles the two"));
    }
    if (!t.commit()) return dbFailure(db.file(), "committing a saved game", t.error);
    return {};
}

CloudOutcome ServicesDatabase::listSaves(int64_t player, std::vector<SavedGameMetadata>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    // Most recently modified first, with the name settling equal dates. The data column is not
    // read, so listing stays cheap however large the saves are. Competing versions wait in their
    // own table and do not appear here.
    Statement s(impl_->db, "SELECT name, revision, played_ms, description, modified_ms FROM saved_games "
                           "WHERE player = ? ORDER BY modified_ms DESC, name LIMIT 1000");
    if (!s.prepared()) return dbFailure(impl_->file(), "listing saved games", s.error());
    s.bind(1, player);
    while (s.step() == SQLITE_ROW) {
        SavedGameMetadata m;
        RowCheck row(s, impl_->where("saved_games", cat("(player ", player, ", #", out.size() + 1, ")")));
        if (!row.text(0, "name", m.name, &CloudLimits::isSaveName) ||
            !row.integer(1, "revision", m.revision, 1) || !row.integer(2, "played_ms", m.playedTimeMs, 0) ||
            !row.text(3, "description", m.description, &CloudLimits::isDescription) ||
            !row.integer(4, "modified_ms", m.modifiedUnixMs, 0)) {
            // Still listed when its name is readable, so the player can delete it.
            if (s.type(0) != SQLITE_TEXT || !CloudLimits::isSaveName(s.text(0))) {
                Log::error(row.error() + "; left out of the list");
                continue;
            }
            Log::error(row.error() + "; listed as damaged");
            // The checks stop at the first fault and may have filled some fields by then. Starting
            // again from an empty entry keeps half-read numbers out of the list; the statement is
            // still on the same row, so the name can be read again.
            m = {};
            m.name = s.text(0);
            m.description = "(damaged)";
        }
        out.push_back(std::move(m));
    }
    // As in the other lists, any end but SQLITE_DONE is a read error and not the end of the data.
    if (s.rc() != SQLITE_DONE) return dbFailure(impl_->file(), "listing saved games", s.error());
    return {};
}

CloudOutcome ServicesDatabase::deleteSave(int64_t player, const std::string& name) {
    if (!CloudLimits::isSaveName(name))
        return CloudOutcome::fail(ServicesStatus::BadInput,
                                  "a saved game's name is 1 to 100 of A-Z a-z 0-9 - . _ ~");
    std::lock_guard lock(mutex_);
    Impl::Transaction t(*impl_);
    if (!t.open) return dbFailure(impl_->file(), "deleting a saved game", t.error);
    int64_t removed = 0;
    // Both tables have to be cleared. A competing version left behind would bring the saved game
    // back, since openSave settles those rows even when there is no current one. Versions set
    // aside under their own names are separate saved games and stay.
    for (const char* sql : {"DELETE FROM saved_games WHERE player = ? AND name = ?",
                            "DELETE FROM saved_game_conflicts WHERE player = ? AND name = ?"}) {
        Statement s(impl_->db, sql);
        s.bind(1, player).bind(2, name);
        if (s.step() != SQLITE_DONE) return dbFailure(impl_->file(), "deleting a saved game", s.error());
        // sqlite3_changes covers the last statement only, so it is added up inside the loop.
        removed += sqlite3_changes(impl_->db);
    }
    if (!t.commit()) return dbFailure(impl_->file(), "deleting a saved game", t.error);
    // A name found in neither table is NotFound. A game with only competing versions still counts
    // as deleted.
    if (removed == 0)
        return CloudOutcome::fail(ServicesStatus::NotFound, cat("no saved game \"", name, "\""));
    return {};
}
