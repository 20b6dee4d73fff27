#include "platform/store/SqliteFile.h"

#include "platform/core/Log.h"

#include <cctype>
#include <filesystem>
#include <set>
#include <sqlite3.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Waits for another connection holding the file (a second instance, the services server).
constexpr int busyTimeoutMs = 5000;

int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A file: URI for path with the given query, every character outside the unreserved set escaped.
std::string fileUri(const std::string& path, const char* query) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

// Copies every page of source into dest in one go; SQLITE_OK or the failure.
int backup(sqlite3* dest, sqlite3* source, std::string& why) {
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b) {
        why = sqlite3_errmsg(dest);
        return sqlite3_extended_errcode(dest);
    }
    int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE) return SQLITE_OK;
    why = sqlite3_errstr(rc);
    return rc;
}

int64_t fileSize(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : int64_t(size);
}
} // namespace

int SqliteFile::queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqliteFile::prepareTables(sqlite3* db, bool onFile, const char* sql, const Columns& columns, std::string& why) {
    // WAL keeps a reader from blocking a writer; a file where it is refused keeps its journal.
    if (onFile) execute(db, "PRAGMA journal_mode=WAL");
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        why = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return sqlite3_extended_errcode(db);
    }
    for (const auto& [table, names] : columns) {
        std::vector<std::string> found;
        std::string query = "SELECT name FROM pragma_table_info('" + table + "')"; // our own table names
        rc = queryColumn(db, query.c_str(), found);
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            return sqlite3_extended_errcode(db);
        }
        std::set<std::string> have(found.begin(), found.end());
        for (const std::string& c : names)
            if (!have.count(c)) {
                why = cat("table ", table, " has no column ", c);
                return SQLITE_ERROR;
            }
    }
    return SQLITE_OK;
}

SqliteFile::~SqliteFile() {
    close();
}

bool SqliteFile::isDiskFault(int rc) {
    switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
        return true;
    default:
        return false;
    }
}

bool SqliteFile::isDamage(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR: // a table or column of the wrong shape
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
        return true;
    default:
        return false;
    }
}

void SqliteFile::closeConnection(sqlite3*& db, bool checkpointOnClose) {
    if (!db) return;
    if (setup_.release) setup_.release(db);
    if (checkpointOnClose) {
        execute(db, "PRAGMA synchronous=FULL"); // the checkpoint on close must sync
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    sqlite3_close_v2(db);
    db = nullptr;
}

// Opens the file and checks it before anything is written, so that a damaged file is moved
// aside as it was found; prepare is not run here.
SqliteFile::Attempt SqliteFile::openFile() {
    Attempt a;
    a.rc = sqlite3_open_v2(setup_.path.c_str(), &a.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | setup_.extraFlags,
                           vfs());
    if (a.rc != SQLITE_OK) {
        a.why = a.db ? sqlite3_errmsg(a.db) : sqlite3_errstr(a.rc);
        sqlite3_close_v2(a.db);
        a.db = nullptr;
        return a;
    }
    sqlite3_extended_result_codes(a.db, 1);
    sqlite3_busy_timeout(a.db, busyTimeoutMs);
    // SQLite opens a file it may not write read-only without a word; every write would fail.
    if (sqlite3_db_readonly(a.db, "main") == 1) {
        a.rc = SQLITE_READONLY;
        a.why = "the file or its folder is read-only";
        sqlite3_close_v2(a.db);
        a.db = nullptr;
        return a;
    }
    // Closing would otherwise checkpoint a WAL into a file about to be moved aside as found.
    sqlite3_db_config(a.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::vector<std::string> rows;
    a.rc = SqliteFile::queryColumn(a.db, "PRAGMA quick_check", rows);
    if (a.rc != SQLITE_OK) {
        a.rc = sqlite3_extended_errcode(a.db);
        a.why = sqlite3_errmsg(a.db);
    } else if (rows.empty() || rows.front() != "ok") {
        a.rc = SQLITE_CORRUPT;
        a.why = "quick_check found";
        for (size_t i = 0; i < rows.size() && i < 3; ++i)
            a.why += " \"" + rows[i] + "\"";
    }
    if (a.rc != SQLITE_OK) {
        sqlite3_close_v2(a.db);
        a.db = nullptr;
    }
    return a;
}

bool SqliteFile::openMemory() {
    int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | setup_.extraFlags,
                             nullptr);
    if (rc == SQLITE_OK) sqlite3_extended_result_codes(db_, 1);
    onFile_ = false;
    return rc == SQLITE_OK;
}

// Reads the file into memory without writing a byte beside it: exclusive locking keeps SQLite
// from making the shared-memory file a full disk has no room for, and still reads the WAL.
int SqliteFile::copyFileInto(sqlite3* memory, std::string& why) {
    sqlite3* source = nullptr;
    int rc = sqlite3_open_v2(setup_.path.c_str(), &source, SQLITE_OPEN_READWRITE, vfs());
    if (rc == SQLITE_OK) {
        sqlite3_db_config(source, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(source, busyTimeoutMs);
        rc = execute(source, "PRAGMA locking_mode=EXCLUSIVE");
        if (rc == SQLITE_OK) rc = execute(source, "PRAGMA query_only=1");
        if (rc == SQLITE_OK) rc = backup(memory, source, why);
    }
    if (rc != SQLITE_OK && why.empty()) why = source ? sqlite3_errmsg(source) : sqlite3_errstr(rc);
    sqlite3_close_v2(source);
    if (rc == SQLITE_OK) return rc;
    // A file the game may not write (a read-only folder): immutable asks for no side files. It
    // reads past a WAL, so only a file without one is read this way.
    if (fileSize(setup_.path + "-wal") > 0) return rc;
    source = nullptr;
    std::string second;
    int again = sqlite3_open_v2(fileUri(setup_.path, "immutable=1").c_str(), &source,
                                SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs());
    if (again == SQLITE_OK) again = backup(memory, source, second);
    sqlite3_close_v2(source);
    if (again == SQLITE_OK) why.clear();
    return again == SQLITE_OK ? again : rc;
}

// Goes on in memory; readFile copies what the file holds first. Logs the one line that says so.
void SqliteFile::toMemory(const std::string& reason, bool readFile) {
    openMemory();
    std::string line = cat(setup_.what, " ", setup_.path, ": ", reason, "; the file is left as it is");
    if (readFile) {
        std::string why;
        if (copyFileInto(db_, why) == SQLITE_OK) {
            writeBack_ = true;
            line += "; this run works on a copy in memory and writes it back when the file can be written";
        } else {
            writeBack_ = false;
            line += cat("; it cannot be read either (", why, "), so this run starts empty in memory and the "
                        "file is read again at the next start");
        }
    } else if (writeBack_) {
        line += "; this run works in memory and writes to the file when it can";
    } else {
        line += "; this run works in memory only";
    }
    std::string why;
    int rc = setup_.prepare ? setup_.prepare(db_, false, why) : SQLITE_OK;
    if (rc != SQLITE_OK) {
        // A copy whose tables are not ours: start empty rather than not at all.
        if (setup_.release) setup_.release(db_);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        openMemory();
        writeBack_ = false;
        why.clear();
        if (setup_.prepare) setup_.prepare(db_, false, why);
        line += cat(" (the copy was unusable: ", why, ")");
    }
    Log::error(line);
}

bool SqliteFile::moveAside(std::string& target, std::string& error) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        target = cat(setup_.path, ".corrupt-", n);
        if (fs::exists(fs::symlink_status(target, ec)) || fs::exists(fs::symlink_status(target + "-wal", ec)))
            continue;
        fs::rename(setup_.path, target, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            std::string side = setup_.path + suffix;
            if (!fs::exists(fs::symlink_status(side, ec))) continue;
            fs::rename(side, target + suffix, ec);
            // A WAL left behind would be replayed into the fresh file.
            if (ec) fs::remove(side, ec);
            if (ec) {
                error = cat("cannot move or remove ", side, ": ", ec.message());
                return false;
            }
        }
        return true;
    }
    error = "too many damaged copies beside it";
    return false;
}

bool SqliteFile::open(Setup setup) {
    close();
    setup_ = std::move(setup);
    writeBack_ = false;
    lastTry_ = std::chrono::steady_clock::now();

    std::error_code ec;
    fs::path folder = fs::path(setup_.path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
        writeBack_ = true; // nothing is there to overwrite
        toMemory(cat("cannot create its folder ", folder.string(), " (", ec.message(), ")"), false);
        return false;
    }
    bool exists = fs::exists(fs::symlink_status(setup_.path, ec));
    if (exists && !fs::is_regular_file(setup_.path, ec)) {
        toMemory(fs::is_directory(setup_.path, ec) ? "a folder stands in its place" : "it is not a regular file",
                 false);
        return false;
    }

    for (int round = 0; round < 2; ++round) {
        Attempt a = openFile();
        bool damaged = a.db == nullptr && isDamage(a.rc) && a.rc != SQLITE_OK;
        if (a.db) {
            // The schema is checked before anything is written; a table of the wrong shape fails here.
            a.rc = setup_.prepare ? setup_.prepare(a.db, true, a.why) : SQLITE_OK;
            if (a.rc == SQLITE_OK) {
                db_ = a.db;
                onFile_ = true;
                return true;
            }
            if (a.why.empty()) a.why = sqlite3_errmsg(a.db);
            damaged = isDamage(a.rc);
            closeConnection(a.db, false);
        }
        // The open itself failing says nothing about the contents.
        if (round == 1 || !exists || !damaged) {
            // No file was there, or the damaged one is aside: memory is all there is.
            if (round == 1 || !exists) writeBack_ = true;
            toMemory(cat(round == 1 ? "cannot start a fresh one (" : "cannot use it (", a.why, ")"),
                     round == 0 && exists);
            return false;
        }
        std::string target, error;
        if (!moveAside(target, error)) {
            toMemory(cat("it is damaged (", a.why, ") and could not be moved aside (", error, ")"), false);
            return false;
        }
        Log::error(cat(setup_.what, " ", setup_.path, ": damaged (", a.why, "); kept as ", target,
                       " and started a fresh one"));
    }
    return false;
}

void SqliteFile::openInMemory(Setup setup) {
    close();
    setup_ = std::move(setup);
    setup_.path.clear();
    writeBack_ = false;
    openMemory();
    std::string why;
    if (setup_.prepare && setup_.prepare(db_, false, why) != SQLITE_OK)
        Log::error(cat(setup_.what, ": cannot set up in memory: ", why));
}

bool SqliteFile::fallBack(int rc, const std::string& why) {
    if (!onFile() || !isDiskFault(rc)) return false;
    sqlite3* memory = nullptr;
    if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | setup_.extraFlags,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(memory);
        return false;
    }
    sqlite3_extended_result_codes(memory, 1);
    // The owner's statements belong to the file's connection; it makes them again below.
    if (setup_.release) setup_.release(db_);
    std::string copyWhy;
    int copied = backup(memory, db_, copyWhy);
    std::string prepareWhy;
    if (copied == SQLITE_OK && setup_.prepare) copied = setup_.prepare(memory, false, prepareWhy);
    if (copied != SQLITE_OK) {
        if (setup_.release) setup_.release(memory);
        sqlite3_close_v2(memory);
        if (setup_.prepare) setup_.prepare(db_, true, prepareWhy);
        Log::error(cat(setup_.what, " ", setup_.path, ": cannot write it (", why, ") nor copy it to memory (",
                       copyWhy.empty() ? prepareWhy : copyWhy, ")"));
        return false;
    }
    sqlite3_close_v2(db_); // no checkpoint: the file stays as the last good commit left it
    db_ = memory;
    onFile_ = false;
    writeBack_ = true;
    lastTry_ = std::chrono::steady_clock::now();
    Log::error(cat(setup_.what, " ", setup_.path, ": cannot write it (", why,
                   "); the file is left as it is, this run goes on with a copy in memory and writes it back "
                   "when the file can be written"));
    return true;
}

bool SqliteFile::retry(bool force) {
    if (!db_ || onFile_) return onFile();
    if (!writeBack_ || setup_.path.empty()) return false;
    auto now = std::chrono::steady_clock::now();
    if (!force && now - lastTry_ < retryInterval_) return false;
    lastTry_ = now;

    Attempt a = openFile();
    if (a.db) {
        // The owner's statements move with the connection.
        if (setup_.release) setup_.release(db_);
        a.rc = backup(a.db, db_, a.why);
        if (a.rc == SQLITE_OK && setup_.prepare) a.rc = setup_.prepare(a.db, true, a.why);
        if (a.rc != SQLITE_OK) {
            closeConnection(a.db, false);
            std::string ignored;
            if (setup_.prepare) setup_.prepare(db_, false, ignored);
        }
    }
    // The line that moved the run to memory said so already; it stays there until this works.
    if (!a.db) return false;
    sqlite3_close_v2(db_);
    db_ = a.db;
    onFile_ = true;
    Log::info(cat(setup_.what, " ", setup_.path, ": written again; what this run kept in memory is in the file"));
    return true;
}

void SqliteFile::close(bool checkpointOnClose) {
    if (!db_) return;
    retry(true);
    closeConnection(db_, onFile_ && checkpointOnClose);
    onFile_ = false;
    writeBack_ = false;
}
