#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace {
// Keeps memory bounded in long runs; a check looks back this many lines at most.
constexpr size_t maxKeptLines = 200000;

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool echo = true;
    std::vector<std::string> lines;
    size_t markIndex = 0;
};

LogState& state() {
    static LogState s;
    return s;
}

void write(const char* level, const std::string& text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::string line = std::string(level) + ": " + text;
    if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        std::fflush(s.file);
    }
    if (s.lines.size() >= maxKeptLines) {
        size_t drop = maxKeptLines / 2;
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<long>(drop));
        s.markIndex = s.markIndex > drop ? s.markIndex - drop : 0;
    }
    s.lines.push_back(std::move(line));
}
}  // namespace

void Log::info(const std::string& line) { write("info", line); }
void Log::error(const std::string& line) { write("error", line); }

void Log::setFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::setEcho(bool on) {
    std::lock_guard lock(state().mutex);
    state().echo = on;
}

std::vector<std::string> Log::linesSinceMark() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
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
