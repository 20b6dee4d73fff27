#pragma once
// One SQLite file of the player's, opened under one rule shared by every store that keeps one
// (settings, purchases, game services, remote configuration):
//
// - A file shown to be damaged (it is not a database, quick_check fails, or its tables are not
//   ours) is moved aside as FILE.corrupt-N, with its -wal and -shm, and a fresh one is started.
// - Any other failure (disk full, I/O error, read-only, no permission, cannot open, locked by
//   another process) says nothing about the file: it is left exactly as it is, and the run works
//   on a copy in memory of what the file holds, with a message naming the file and the error.
//   The copy is written back into the file once the file can be written again (retry), so that
//   nothing the player earned meanwhile is lost when space returns.
//
// The owner describes its connection with prepare (pragmas, schema, statements: run on every
// connection, file or memory) and release (finalises what prepare made before a connection
// closes). db() may change on open, fallBack and retry; prepare has run on it when they return.

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct sqlite3;

class SqliteFile {
public:
    struct Setup {
        /// Names the store in messages: "settings store", "purchase ledger".
        std::string what;
        std::string path;
        /// A SQLite VFS other than the default (tests mimic odd filesystems with it).
        std::string vfs;
        /// Flags added to READWRITE | CREATE, such as SQLITE_OPEN_FULLMUTEX.
        int extraFlags = 0;
        /// Sets up a connection; a SQLite result code, why set on failure. SQLITE_ERROR,
        /// SQLITE_CORRUPT and SQLITE_NOTADB say the file is not ours (it is moved aside); the
        /// codes of a failing disk keep it.
        std::function<int(sqlite3* db, bool onFile, std::string& why)> prepare;
        /// Undoes prepare before db closes (finalise statements, stop threads). May be empty.
        std::function<void(sqlite3* db)> release;
    };

    SqliteFile() = default;
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    /// Opens setup.path under the rule above; true when the run works on the file itself.
    /// False (with an error line) when it works from memory. Never throws.
    bool open(Setup setup);
    /// A connection in memory with no file behind it (tests, no data folder).
    void openInMemory(Setup setup);
    /// Writes memory back first where it is due (retry), then closes; checkpointOnClose lets
    /// SQLite fold the WAL into the file as the last connection closes.
    void close(bool checkpointOnClose = true);

    sqlite3* db() const { return db_; }
    bool isOpen() const { return db_ != nullptr; }
    bool onFile() const { return db_ && onFile_; }
    const std::string& path() const { return setup_.path; }

    /// After a write on the file failed with rc: when rc is a fault of the disk, moves this run
    /// to memory with what the file holds (so the caller makes its write again there) and
    /// returns true; false for any other rc (the caller reports its failure).
    bool fallBack(int rc, const std::string& why);
    /// In memory with a file kept: tries the file again (at most once per retryInterval unless
    /// forced); when it can be written, what memory holds replaces its contents in one
    /// transaction and the run goes on on the file. True when on the file afterwards.
    bool retry(bool force = false);
    void setRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }

    /// True for codes that say the disk or the system failed, not the file's contents.
    static bool isDiskFault(int rc);
    /// True for codes that show the file is not a database of ours.
    static bool isDamage(int rc);
    /// The tables a store expects, each with the columns it reads.
    using Columns = std::map<std::string, std::vector<std::string>>;
    /// The usual prepare: WAL on a file, then sql (pragmas, CREATE TABLE IF NOT EXISTS ...), then a
    /// check that each table has its columns. SQLite's code; SQLITE_ERROR, with why naming the
    /// table and column, for a table of the wrong shape (so the file is moved aside).
    static int prepareTables(sqlite3* db, bool onFile, const char* sql, const Columns& columns, std::string& why);
    /// Runs sql and gathers the first column of every row as text; SQLite's result code.
    static int queryColumn(sqlite3* db, const char* sql, std::vector<std::string>& rows);

private:
    struct Attempt {
        sqlite3* db = nullptr;
        int rc = 0;
        std::string why;
    };
    Attempt openFile();
    void closeConnection(sqlite3*& db, bool checkpointOnClose);
    bool moveAside(std::string& target, std::string& error);
    void toMemory(const std::string& reason, bool readFile);
    bool openMemory();
    int copyFileInto(sqlite3* memory, std::string& why);
    const char* vfs() const { return setup_.vfs.empty() ? nullptr : setup_.vfs.c_str(); }

    Setup setup_;
    sqlite3* db_ = nullptr;
    bool onFile_ = false;
    // Memory holds all the file held (or there was no file), so it may replace the file's contents.
    bool writeBack_ = false;
    std::chrono::milliseconds retryInterval_{5000};
    std::chrono::steady_clock::time_point lastTry_{};
};
