/*
 * Sends each log line to up to three places under one mutex: standard error, the log file and a
 * list kept in memory. The level calls all funnel into writeLine, which also starts a rotation
 * once the file has grown past its limit. Marking stores an index into the kept lines, and the two
 * queries read from there to the end.
 */
#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace {
// Keeps memory bounded in long runs; a check looks back this many lines at most.
constexpr size_t maxKeptLines = 200000;

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    // Running count of the open file's size, so writing a line needs no query to the file system;
    // openFile sets it afresh.
    std::uintmax_t fileBytes = 0;
    std::uintmax_t maxFileBytes = 2 * 1024 * 1024;
    int keptFiles = 3;
    bool echo = true;
    LogLevel consoleLevel = LogLevel::warn;
    std::vector<std::string> lines;
    // Index in lines of the first line after the last mark; it equals lines.size() when nothing
    // has been logged since.
    size_t markIndex = 0;
};

// Built on first use, so static initialisers in other source files can already log.
LogState& state() {
    static LogState s;
    return s;
}

// UTC with milliseconds: the same on every machine a report comes from.
std::string timeStamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms);
    return text;
}

// The caller holds the mutex. If the file can't be opened, s.file stays null and logging goes on
// to the other outputs.
void openFile(LogState& s) {
    s.file = s.path.empty() ? nullptr : std::fopen(s.path.c_str(), "a");
    std::error_code ec;
    s.fileBytes = s.file ? std::filesystem::file_size(s.path, ec) : 0;
    // A failed file_size returns the largest possible value, which would set off a rotation at the
    // next line.
    if (ec) s.fileBytes = 0;
}

// FILE.(n-1) -> FILE.n ... FILE -> FILE.1; the oldest falls off.
void rotate(LogState& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    std::error_code ec;
    namespace fs = std::filesystem;
    if (s.keptFiles <= 0) {
        fs::remove(s.path, ec);
    } else {
        // Works from the oldest down so that each rename lands on a free name. With keptFiles 3,
        // FILE.3 is removed, then .2 becomes .3, .1 becomes .2 and FILE becomes .1. Errors go to
        // ec and are ignored, since older files may not exist yet.
        fs::remove(s.path + "." + std::to_string(s.keptFiles), ec);
        for (int i = s.keptFiles - 1; i >= 1; --i)
            fs::rename(s.path + "." + std::to_string(i), s.path + "." + std::to_string(i + 1), ec);
        fs::rename(s.path, s.path + ".1", ec);
    }
    openFile(s);
}

// The mutex is not recursive, so nothing called while it is held may log.
void writeLine(LogLevel level, const std::string& text, const Log::Where& where) {
    LogState& s = state();
    std::string area = Log::areaOf(where.file_name());
    std::lock_guard lock(s.mutex);
    std::string line = std::string(Log::levelName(level)) + ": " + text;
    if (s.echo && level >= s.consoleLevel) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.file) {
        char head[96];
        std::snprintf(head, sizeof head, "%s %-5s %-10s ", timeStamp().c_str(), Log::levelName(level),
                      area.c_str());
        std::fprintf(s.file, "%s%s\n", head, text.c_str());
        // Flushed at each line, so the last lines before a crash have already left the process's
        // own buffer.
        std::fflush(s.file);
        s.fileBytes += std::strlen(head) + text.size() + 1;
        // Checked after the write: a line is never split between two files, and a file may pass
        // the limit by its last line.
        if (s.fileBytes > s.maxFileBytes) rotate(s);
    }
    if (s.lines.size() >= maxKeptLines) {
        // Dropping half at once makes the costly erase rare: it comes once per 100000 new lines,
        // not at each one. The mark moves with its line: 150000 becomes 50000, while 60000 pointed
        // into the dropped half and becomes 0.
        size_t drop = maxKeptLines / 2;
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<long>(drop));
        s.markIndex = s.markIndex > drop ? s.markIndex - drop : 0;
    }
    s.lines.push_back(std::move(line));
}
}  // namespace

void Log::trace(const std::string& line, Where where) { writeLine(LogLevel::trace, line, where); }
void Log::debug(const std::string& line, Where where) { writeLine(LogLevel::debug, line, where); }
void Log::info(const std::string& line, Where where) { writeLine(LogLevel::info, line, where); }
void Log::warn(const std::string& line, Where where) { writeLine(LogLevel::warn, line, where); }
void Log::error(const std::string& line, Where where) { writeLine(LogLevel::error, line, where); }
void Log::write(LogLevel level, const std::string& line, Where where) { writeLine(level, line, where); }

const char* Log::levelName(LogLevel level) {
    switch (level) {
    case LogLevel::trace: return "trace";
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warn: return "warn";
    case LogLevel::error: return "error";
    }
    return "info";
}

// The match is exact, including case: "warn" is found, "Warn" gives nullopt.
std::optional<LogLevel> Log::parseLevel(const std::string& name) {
    for (LogLevel level : {LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warn, LogLevel::error})
        if (name == levelName(level)) return level;
    return std::nullopt;
}

std::string Log::areaOf(const char* sourceFile) {
    std::string path = sourceFile ? sourceFile : "";
    for (char& c : path)
        if (c == '\\') c = '/';
    // The folder right under src/ names the area, or under src/platform/ for the engine.
    size_t src = path.rfind("src/");
    // Without src/ in the path, the file's own folder is the area: "tools/gen/a.cpp" gives "gen",
    // and a bare "a.cpp" gives "app". The slash == 0 test also keeps slash - 1 below from wrapping
    // round.
    if (src == std::string::npos) {
        size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0) return "app";
        size_t before = path.rfind('/', slash - 1);
        return path.substr(before == std::string::npos ? 0 : before + 1,
                           slash - (before == std::string::npos ? 0 : before + 1));
    }
    std::string rest = path.substr(src + 4);
    if (rest.rfind("platform/", 0) == 0) rest = rest.substr(9);
    size_t slash = rest.find('/');
    // "src/platform/core/X.cpp" has become "core/X.cpp" here and gives "core"; "src/main.cpp" has
    // no folder left and gives "app".
    return slash == std::string::npos ? "app" : rest.substr(0, slash);
}

void Log::setFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.path = path;
    openFile(s);
    // A file left by an earlier run may already be past the limit.
    if (s.file && s.fileBytes > s.maxFileBytes) rotate(s);
}

// Doesn't rotate by itself; new limits are first applied at the next written line or setFile call.
void Log::setRotation(std::uintmax_t maxFileBytes, int keptFiles) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.maxFileBytes = maxFileBytes;
    s.keptFiles = keptFiles;
}

void Log::setEcho(bool on) {
    std::lock_guard lock(state().mutex);
    state().echo = on;
}

void Log::setConsoleLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().consoleLevel = level;
}

std::vector<std::string> Log::linesSinceMark() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Copied under the lock, so later logging or trimming can't change what the caller holds.
    return {s.lines.begin() + static_cast<long>(s.markIndex), s.lines.end()};
}

bool Log::containsSinceMark(const std::string& text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    for (size_t i = s.markIndex; i < s.lines.size(); ++i)
        if (s.lines[i].find(text) != std::string::npos) return true;
    return false;
}

void Log::mark() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.markIndex = s.lines.size();
}
