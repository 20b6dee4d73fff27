#pragma once
// The player's settings store: a persistent map from case-sensitive string keys to one int or one
// string each, kept in a SQLite file in the data folder. Every write is on disk (in the OS's hands)
// when the call returns, so a killed process loses nothing; moving pages into the main database
// file (the checkpoint, which waits on fsync) happens on a background thread, never on the frame.
// Used from the main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

/// Writes that reach the store together or not at all (SettingsStore::apply): values that only
/// make sense side by side, such as a purchase's coins and the id that marks it granted.
class SettingsBatch {
public:
    enum class Kind { Int, String, Delete };
    struct Write {
        Kind kind = Kind::Int;
        std::string key;
        int number = 0;
        std::string text;
    };

    SettingsBatch& setInt(const std::string& key, int value);
    SettingsBatch& setString(const std::string& key, const std::string& value);
    SettingsBatch& deleteKey(const std::string& key);
    /// The writes in the order they were added; a later write to a key wins, as in the store.
    const std::vector<Write>& writes() const { return writes_; }
    bool empty() const { return writes_.empty(); }

private:
    std::vector<Write> writes_;
};

class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Opens or creates DATADIR/canopy-store.sqlite; false when the store works from memory.
    /// A damaged store is moved aside and a fresh one started; a store on a failing disk (full,
    /// read-only, I/O errors) is left as it is and read into memory, and what the run writes
    /// goes back into the file once it can be written. Nothing here throws or aborts.
    /// vfsName picks a SQLite VFS other than the default (tests use it to mimic odd filesystems).
    bool open(const std::string& dataDir, const char* vfsName = nullptr);
    /// An empty store that lives in memory only (tests, and the fallback of Prefs).
    void openInMemory();
    /// Working from memory after a disk fault: tries the file now (writes also try it, now and
    /// then). True when the store is on its file afterwards.
    bool retryFile();
    /// Writes memory back where it is due, checkpoints what is left, stops the background thread and closes the file.
    void close();

    bool isOpen() const;
    /// True when nothing reaches the disk for now (opened in memory, or the file failed).
    bool isInMemory() const;
    /// The database file, "" for an in-memory store.
    const std::string& path() const;
    /// The journal mode in force: "wal" normally, "truncate" where WAL was refused, "memory".
    const std::string& journalMode() const;

    /// The int under key; 0 when absent or when the key holds a string.
    int getInt(const std::string& key);
    void setInt(const std::string& key, int value);
    /// The string under key; fallback when absent or when the key holds an int.
    std::string getString(const std::string& key, const std::string& fallback = "");
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);
    /// True when the key is present and holds an int.
    bool isInt(const std::string& key);
    void deleteKey(const std::string& key);
    void deleteAll();
    /// Every write of batch in one transaction: all are stored, or (logged, false) none is, also
    /// when the process is killed halfway. An empty batch stores nothing and succeeds.
    bool apply(const SettingsBatch& batch);

    /// Blocks until every write is in the main database file and synced (a full checkpoint).
    void flush();

    /// Every key in byte order with its value as text: ints in decimal, strings in double quotes.
    std::vector<std::pair<std::string, std::string>> dump();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

/// Static access for game code, forwarding to the store set with use(); without one, a
/// process-wide in-memory store, so game code can be unit tested without a disk.
class Prefs {
public:
    /// Makes store the current one (not owned; it must outlive its use); nullptr goes back to memory.
    static void use(SettingsStore* store);
    static SettingsStore& current();

    static int GetInt(const std::string& key);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    /// SettingsStore::apply on the current store.
    static bool Apply(const SettingsBatch& batch);
    /// Flushes the current store to storage at once.
    static void Save();
};
