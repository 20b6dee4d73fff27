/*
 * Serves remote configuration values from published JSON, and holds the typed reads and status
 * names that go with them. A fetch takes the text from a cache check, an http(s) address or a
 * file, parses it into the fetched set and marks that set pending; reads do not change until
 * activateFetched() copies it over the active set. Reads look in the active set first and then in
 * the defaults. Both sets, the fetch time and the pending flag are mirrored to SQLite and loaded
 * again by the constructor. Answers that arrive late check a shared flag before they touch the
 * object.
 */
#include "platform/services/local/LocalRemoteConfig.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/device/Device.h"
#include "platform/net/Http.h"
#include "platform/net/Json.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/services/ServicesConfig.h"
#include "platform/store/SqliteFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sstream>

namespace {

// How long SQLite keeps trying for a lock held by another connection before it gives up with a
// busy error; open() applies it to each connection it is given.
constexpr int busyTimeoutMs = 2000;

// Not owned: whoever calls use() keeps the object alive until another call replaces it.
RemoteConfig* chosen = nullptr;
std::unique_ptr<LocalRemoteConfig> builtIn;

// Covers reads made before the module below has run: the empty data folder leaves storeFile empty,
// so this object works in memory only.
LocalRemoteConfig& local() {
    if (!builtIn) builtIn = std::make_unique<LocalRemoteConfig>(LocalRemoteConfigSettings::fromConfig(""));
    return *builtIn;
}

// A new run starts from what the data folder kept, configured from the file read at order 0.
[[maybe_unused]] const bool installed =
    registerModule("remote-config", Phase::Services, [](Engine&, const AppConfig& config) {
        // Replaces and destroys any earlier built-in object, so a reference obtained from
        // current() must not be kept across the start of a run.
        builtIn = std::make_unique<LocalRemoteConfig>(LocalRemoteConfigSettings::fromConfig(config.dataDir));
    });

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// can hold for bytes above 127.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(Device::utcNow().time_since_epoch()).count();
}

// Keeps log lines short: a value over 60 bytes is cut to its first 57 plus three dots, so what is
// shown between the quotes is never longer than 60.
std::string quoted(const std::string& s) {
    std::string shown = s.size() > 60 ? s.substr(0, 57) + "..." : s;
    return "\"" + shown + "\"";
}

} // namespace

// ---- names -------------------------------------------------------------------------------

const char* toString(RemoteFetchStatus status) {
    switch (status) {
    case RemoteFetchStatus::Success:
        return "Success";
    case RemoteFetchStatus::Failure:
        return "Failure";
    case RemoteFetchStatus::Cancelled:
        return "Cancelled";
    }
    return "?";
}

const char* toString(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    return "?";
}

// Tries each status from 0 up to UnavailableOther and compares names, so it relies on the values
// being contiguous with UnavailableOther last. The match is exact, including case, and an unknown
// name gives UnavailableOther.
DependencyStatus dependencyStatusFromName(const std::string& name) {
    for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i)
        if (name == toString(DependencyStatus(i))) return DependencyStatus(i);
    return DependencyStatus::UnavailableOther;
}

// ---- typed reads -------------------------------------------------------------------------

std::optional<bool> RemoteConfig::booleanValue(const std::string& key) const {
    std::string v = lower(getValue(key).text);
    if (v == "1" || v == "true" || v == "t" || v == "yes" || v == "y" || v == "on") return true;
    if (v == "0" || v == "false" || v == "f" || v == "no" || v == "n" || v == "off") return false;
    return std::nullopt;
}

bool RemoteConfig::getBoolean(const std::string& key) const {
    if (std::optional<bool> b = booleanValue(key)) return *b;
    // An empty text counts as not set and is read as false without a log entry; only text that is
    // present but unrecognised is reported.
    if (getValue(key).text.empty()) return false;
    Log::error(cat("remote config: \"", key, "\" = ", quoted(getValue(key).text),
                   " is not a boolean; read as false"));
    return false;
}

double RemoteConfig::getDouble(const std::string& key) const {
    std::string v = getValue(key).text;
    if (v.empty()) return 0;
    // strtod reports overflow only through errno and does not clear it on success, so an old error
    // must be reset before the call.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // The whole text must be consumed: "1.5" passes, while "1.5x" stops at the x and is logged.
    // The isfinite test turns away "inf" and "nan", which strtod itself accepts.
    if (end && *end == '\0' && errno == 0 && std::isfinite(d)) return d;
    Log::error(cat("remote config: \"", key, "\" = ", quoted(v), " is not a number; read as 0"));
    return 0;
}

int64_t RemoteConfig::getLong(const std::string& key) const {
    std::string v = getValue(key).text;
    if (v.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    // Same rule as getDouble(), in base 10: "12.5" stops at the point and reads as 0 rather than
    // 12, and a number beyond 64 bits sets errno and also reads as 0.
    if (end && *end == '\0' && errno == 0) return n;
    Log::error(cat("remote config: \"", key, "\" = ", quoted(v), " is not a whole number; read as 0"));
    return 0;
}

RemoteConfig& RemoteConfig::current() {
    return chosen ? *chosen : local();
}

// Passing null goes back to the built-in object.
void RemoteConfig::use(RemoteConfig* config) {
    chosen = config;
}

// ---- settings ----------------------------------------------------------------------------

LocalRemoteConfigSettings LocalRemoteConfigSettings::fromConfig(const std::string& dataDir) {
    LocalRemoteConfigSettings s;
    if (ServicesConfig::has("remoteConfig/source"))
        s.source = ServicesConfig::getString("remoteConfig/source", "");
    // Relative sources start beside the services file: for "config/services.json" this gives
    // "config".
    if (!ServicesConfig::source().empty())
        s.configDir = std::filesystem::path(ServicesConfig::source()).parent_path().string();
    if (!dataDir.empty()) s.storeFile = (std::filesystem::path(dataDir) / "remote-config.sqlite").string();
    if (ServicesConfig::has("remoteConfig/dependencyStatus")) {
        std::string name = ServicesConfig::getString("remoteConfig/dependencyStatus", "Available");
        s.dependencyStatus = dependencyStatusFromName(name);
        // Comparing the name with the status it was mapped to finds unknown names, while a config
        // that really says "UnavailableOther" maps to itself and is not logged.
        if (name != toString(s.dependencyStatus))
            Log::error(cat(ServicesConfig::source(), ": /remoteConfig/dependencyStatus: unknown status \"",
                           name, "\"; using UnavailableOther"));
    }
    if (ServicesConfig::has("remoteConfig/failFetches"))
        s.failFetches = ServicesConfig::getBool("remoteConfig/failFetches", false);
    // Out-of-range limits are pulled to the nearest bound instead of being refused: a timeout of
    // 0.5 becomes 1 second and 300 becomes 120. The size cap below is held between 1 KiB and 16
    // MiB in the same way.
    if (ServicesConfig::has("remoteConfig/timeoutSeconds"))
        s.timeoutSeconds =
            std::clamp(ServicesConfig::getNumber("remoteConfig/timeoutSeconds", 10), 1.0, 120.0);
    if (ServicesConfig::has("remoteConfig/maxBytes"))
        s.maxBytes = size_t(
            std::clamp(ServicesConfig::getNumber("remoteConfig/maxBytes", 1048576), 1024.0, 16.0 * 1048576));
    return s;
}

// ---- the store ---------------------------------------------------------------------------

// Two sets of values by kind ("fetched", "active") and the fetch's time and pending flag. A store
// that cannot be opened or written is logged once and the values live on in memory.
struct LocalRemoteConfig::Store {
    SqliteFile sqlite;
    sqlite3* db = nullptr;
    std::string file;
    bool failed = false;

    // The hooks set in open() capture this, so the file is closed while the other members still
    // exist.
    ~Store() { sqlite.close(); }

    // Once set, failed is not cleared for the life of the Store, and transaction() then skips
    // every write. Later failures therefore add no further log entries.
    void fail(const std::string& why) {
        if (!failed)
            Log::error(
                cat(file, ": remote configuration store: ", why, "; values are kept for this run only"));
        failed = true;
    }

    bool open(const std::string& path) {
        file = path;
        SqliteFile::Setup setup;
        setup.what = "remote configuration store";
        setup.path = path;
        setup.prepare = [this](sqlite3* conn, bool onFile, std::string& why) {
            // db is set here and cleared by the release hook, so a null db means there is no
            // connection to use.
            db = conn;
            sqlite3_busy_timeout(db, busyTimeoutMs);
            static const SqliteFile::Columns columns = {{"remote_values", {"kind", "key", "value"}},
                                                        {"remote_meta", {"key", "value"}}};
            return SqliteFile::prepareTables(
                db, onFile,
                "CREATE TABLE IF NOT EXISTS remote_values(kind TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
                " PRIMARY KEY(kind, key));"
                "CREATE TABLE IF NOT EXISTS remote_meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL);",
                columns, why);
        };
        setup.release = [this](sqlite3*) { db = nullptr; };
        return sqlite.open(std::move(setup));
    }

    // Loads one whole set. If the query cannot be prepared the result is empty and the store is
    // marked failed, which also keeps that empty set from being written over the rows in the file.
    std::map<std::string, std::string> values(const char* kind) {
        std::map<std::string, std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM remote_values WHERE kind = ?1", -1, &st,
                               nullptr) != SQLITE_OK) {
            fail(sqlite3_errmsg(db));
            return out;
        }
        sqlite3_bind_text(st, 1, kind, -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = [&](int col) {
                const unsigned char* t = sqlite3_column_text(st, col);
                // The byte count is asked for after the text, as SQLite requires for the two to
                // agree, and lets a value keep any zero bytes inside it.
                return t ? std::string(reinterpret_cast<const char*>(t),
                                       size_t(sqlite3_column_bytes(st, col)))
                         : std::string();
            };
            out[text(0)] = text(1);
        }
        sqlite3_finalize(st);
        return out;
    }

    // A missing row and a failed query both give the fallback; unlike values(), this does not mark
    // the store as failed.
    int64_t meta(const char* key, int64_t fallback) {
        sqlite3_stmt* st = nullptr;
        int64_t v = fallback;
        if (sqlite3_prepare_v2(db, "SELECT value FROM remote_meta WHERE key = ?1", -1, &st, nullptr) !=
            SQLITE_OK)
            return v;
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }

    // The writes below leave their failure to transaction(), which reports it.
    bool setMeta(const char* key, int64_t value) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "INSERT INTO remote_meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO "
                               "UPDATE SET value = excluded.value",
                               -1, &st, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, value);
        bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return ok;
    }

    // Deletes all rows of the kind before inserting, so keys that are no longer published
    // disappear. It must run inside transaction(), because a failure part way leaves the set
    // incomplete until it is rolled back.
    bool replace(const char* kind, const std::map<std::string, std::string>& values) {
        sqlite3_stmt* del = nullptr;
        sqlite3_stmt* ins = nullptr;
        bool ok = sqlite3_prepare_v2(db, "DELETE FROM remote_values WHERE kind = ?1", -1, &del, nullptr) ==
                      SQLITE_OK &&
                  sqlite3_prepare_v2(db, "INSERT INTO remote_values(kind, key, value) VALUES(?1, ?2, ?3)", -1,
                                     &ins, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(del, 1, kind, -1, SQLITE_STATIC);
            ok = sqlite3_step(del) == SQLITE_DONE;
        }
        for (auto it = values.begin(); ok && it != values.end(); ++it) {
            // A statement that has been stepped must be reset before it takes new bindings; on the
            // first pass this does nothing.
            sqlite3_reset(ins);
            sqlite3_bind_text(ins, 1, kind, -1, SQLITE_STATIC);
            sqlite3_bind_text(ins, 2, it->first.data(), int(it->first.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins, 3, it->second.data(), int(it->second.size()), SQLITE_STATIC);
            ok = sqlite3_step(ins) == SQLITE_DONE;
        }
        // Finalizing a null statement is a no-op, so this also covers the case where one of the
        // two could not be prepared.
        sqlite3_finalize(del);
        sqlite3_finalize(ins);
        return ok;
    }

    // All of it or none: a killed game never leaves half a set. A failing disk moves the store
    // to memory (the values reach the file when it can be written); other failures stop writing
    // for this run, the values living on in memory.
    template <class F> void transaction(F&& body) {
        if (!db || failed) return;
        sqlite.retry();
        auto once = [&] {
            // IMMEDIATE takes the write lock at the start, so waiting for another writer happens
            // here and not between the body's statements.
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK && body() &&
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
                return SQLITE_OK;
            // Read before the rollback, which would overwrite the connection's error code.
            int rc = sqlite3_extended_errcode(db);
            // SQLite ends the transaction by itself on some errors, and BEGIN may have failed;
            // autocommit is off only while there is still something to roll back.
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // A false from the body counts as a failure even when the connection's last code is
            // OK.
            return rc == SQLITE_OK ? SQLITE_ERROR : rc;
        };
        int rc = once();
        // The second attempt runs the body again from the start, so a body must be repeatable; it
        // reads db afresh and so uses whatever connection fallBack() left in place.
        if (rc != SQLITE_OK && sqlite.fallBack(rc, sqlite3_errmsg(db))) rc = once();
        if (rc != SQLITE_OK) fail(sqlite3_errmsg(db));
    }
};

// ---- the back end ------------------------------------------------------------------------

LocalRemoteConfig::LocalRemoteConfig(LocalRemoteConfigSettings settings)
    : settings_(std::move(settings)), alive_(std::make_shared<bool>(true)) {
    // Without a file store_ stays null, and storeFetched() and storeActivated() return at once.
    if (settings_.storeFile.empty()) return;
    store_ = std::make_unique<Store>();
    // A store on a failing disk still gives what it holds, from its copy in memory.
    store_->open(settings_.storeFile);
    if (!store_->db) return;
    // Values activated in an earlier run are in force immediately, while a pending set waits for
    // activateFetched().
    active_ = store_->values("active");
    fetched_ = store_->values("fetched");
    fetchedAt_ = store_->meta("fetched_at", 0);
    hasFetched_ = fetchedAt_ != 0;
    pending_ = store_->meta("pending", 0) != 0;
}

LocalRemoteConfig::~LocalRemoteConfig() {
    // An answer still on its way finds the flag down and does nothing. (No cancel here: the
    // built-in back end may be destroyed at exit after the download workers.)
    *alive_ = false;
}

// The status is copied into the posted task, which does not use this object and so needs no alive_
// check.
void LocalRemoteConfig::checkDependencies(DependencyDone done) {
    DependencyStatus status = settings_.dependencyStatus;
    MainThreadQueue::post([done = std::move(done), status] {
        if (done) done(status);
    });
}

// Replaces the active set as a whole, so a key absent from the new set falls back to its default.
// fetched_ is copied, not moved, because fetchedValues() still gives it out. A second call without
// a new fetch returns false.
bool LocalRemoteConfig::activateFetched() {
    if (!pending_) return false;
    active_ = fetched_;
    pending_ = false;
    storeActivated();
    return true;
}

// With "lives" active as "5" and defaulted to "3", the answer is "5" from Remote. A value
// published as an empty string still counts as found and hides the default.
RemoteValue LocalRemoteConfig::getValue(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return {it->second, RemoteValueSource::Remote};
    if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, RemoteValueSource::Default};
    return {};
}

bool LocalRemoteConfig::parseValues(const std::string& text, const std::string& source,
                                    std::map<std::string, std::string>& out, std::string& error) {
    std::string why;
    JsonValue doc = JsonValue::parse(text, &why);
    if (!doc.exists()) {
        error = cat(source, ": ", why);
        return false;
    }
    if (!doc.isObject()) {
        error = cat(source, ": the published values must be one JSON object of keys and values, found ",
                    doc.dump().substr(0, 40));
        return false;
    }
    // Cleared only once the text has proved to be an object, so on failure the caller's map is
    // untouched.
    out.clear();
    for (const std::string& k : doc.keys())
        out[k] = doc[k].text();
    return true;
}

void LocalRemoteConfig::fetch(double cacheExpirationSeconds, FetchDone done) {
    std::shared_ptr<bool> alive = alive_;
    // For outcomes known before anything is parsed. The posted task holds only the callback and
    // its arguments, so it still answers if this object is destroyed first.
    auto answer = [done](RemoteFetchStatus status, std::string error) {
        MainThreadQueue::post([done, status, error = std::move(error)] {
            if (done) done(status, error);
        });
    };
    int64_t now = nowSeconds();
    // With a fetch at 1000, a time of 1500 and an expiration of 3600, the age of 500 is below the
    // limit and the call succeeds without reading the source or setting pending_. An expiration of
    // 0 or less goes past the cache.
    if (hasFetched_ && cacheExpirationSeconds > 0 && double(now - fetchedAt_) < cacheExpirationSeconds) {
        answer(RemoteFetchStatus::Success, "");
        return;
    }
    if (settings_.failFetches) {
        answer(RemoteFetchStatus::Failure, "fetch failed (simulated: remoteConfig/failFetches is set)");
        return;
    }
    const std::string& source = settings_.source;
    if (source.empty()) {
        answer(RemoteFetchStatus::Failure, "no published values: remoteConfig/source is not set");
        return;
    }
    // rfind with position 0 tests only the start of the string. The match is case-sensitive, and
    // anything else is taken as a file path.
    if (source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0) {
        // One download at a time: a newer fetch cancels the one still running.
        if (httpRequest_) Http::cancel(httpRequest_);
        HttpRequest request;
        request.url = source;
        request.timeoutSeconds = settings_.timeoutSeconds;
        request.maxBytes = settings_.maxBytes;
        httpRequest_ = Http::get(request, [this, alive, done, source](HttpResponse r) {
            // This must come before any member is touched, as the object may be gone; the flag
            // itself lives on through the captured pointer.
            if (!*alive) return;
            httpRequest_ = 0;
            if (!r.ok()) {
                if (done) done(RemoteFetchStatus::Failure, cat(source, ": ", r.error));
                return;
            }
            finishFetch(r.body, source, done);
        });
        return;
    }
    std::filesystem::path file(source);
    if (file.is_relative() && !settings_.configDir.empty())
        file = std::filesystem::path(settings_.configDir) / file;
    // Binary mode keeps the bytes as they are in the file, so the size compared with the cap is
    // the real one.
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) {
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    // The cap holds for files as well as downloads; a text of exactly maxBytes passes.
    if (!in || text.size() > settings_.maxBytes) {
        answer(RemoteFetchStatus::Failure,
               cat(file.string(),
                   in ? ": larger than the cap of " + std::to_string(settings_.maxBytes) + " bytes"
                      : ": cannot read the file"));
        return;
    }
    // Parsed when the answer is due, as it would be once downloaded.
    MainThreadQueue::post([this, alive, done, text = std::move(text), name = file.string()] {
        if (*alive) finishFetch(text, name, done);
    });
}

void LocalRemoteConfig::finishFetch(const std::string& text, const std::string& source,
                                    const FetchDone& done) {
    std::map<std::string, std::string> values;
    std::string error;
    if (!parseValues(text, source, values, error)) {
        // What was fetched before stays as it was.
        if (done) done(RemoteFetchStatus::Failure, error);
        return;
    }
    fetched_ = std::move(values);
    // At least 1, because a stored 0 means that nothing was fetched and the next run would ignore
    // the set's age.
    fetchedAt_ = std::max<int64_t>(nowSeconds(), 1);
    hasFetched_ = true;
    pending_ = true;
    // Members and store are updated before the callback runs, so the callback can call
    // activateFetched() straight away.
    storeFetched(fetchedAt_);
    if (done) done(RemoteFetchStatus::Success, "");
}

// Values, time and flag go in one transaction; a new time saved beside old values would make the
// cache check pass for a set that was not the one fetched.
void LocalRemoteConfig::storeFetched(int64_t fetchedAt) {
    if (!store_) return;
    store_->transaction([&] {
        return store_->replace("fetched", fetched_) && store_->setMeta("fetched_at", fetchedAt) &&
               store_->setMeta("pending", 1);
    });
}

// Clearing the flag without saving the active rows would leave the next run on the old values with
// nothing pending, so both are written together.
void LocalRemoteConfig::storeActivated() {
    if (!store_) return;
    store_->transaction([&] { return store_->replace("active", active_) && store_->setMeta("pending", 0); });
}
