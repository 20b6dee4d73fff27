/*
 * Turns a fatal signal into a text file and picks that file up on the next run. install prepares
 * the folder, the header and a spare stack in static buffers, and onFatalSignal later uses them
 * with plain write calls, since the heap may be broken at that point. takeNewReports runs in a
 * healthy process and may allocate; it renames what it finds, so that a renamed report is not
 * announced again, and trims the oldest.
 */
#include "platform/core/CrashReport.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <unwind.h>
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define CANOPY_HAS_EXECINFO 1
#endif

namespace fs = std::filesystem;

namespace {
constexpr int keptReports = 5;
constexpr int maxFrames = 64;
// SIGABRT brings in failed asserts, which end in abort.
const int caughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs is made ready here: it may not allocate.
char folder[4096];
char header[256];
void* frames[maxFrames];
alignas(16) char altStack[64 * 1024];

// Async-signal-safe writing helpers.
void put(int fd, const char* text) {
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        // write may take only part of the text, so the loop goes on from where it stopped; an
        // error or zero ends it quietly.
        if (w <= 0) return;
        text += w;
        n -= size_t(w);
    }
}

// Digits come out lowest first and are turned round in out: 255 in base 16 gives f, f and then
// 0xff. The do loop makes zero print as 0.
void putNumber(int fd, unsigned long long value, int base = 10) {
    char digits[32];
    int i = 0;
    do {
        int d = int(value % unsigned(base));
        digits[i++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        value /= unsigned(base);
    } while (value && i < 31);
    char out[34];
    int o = 0;
    if (base == 16) {
        out[o++] = '0';
        out[o++] = 'x';
    }
    while (i > 0) out[o++] = digits[--i];
    out[o] = 0;
    put(fd, out);
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (bad memory access)";
    case SIGBUS: return "SIGBUS (bad memory access)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "fatal signal";
    }
}

#ifndef CANOPY_HAS_EXECINFO
struct UnwindState {
    void** at;
    void** end;
};
_Unwind_Reason_Code collectFrame(struct _Unwind_Context* context, void* arg) {
    auto* s = static_cast<UnwindState*>(arg);
    uintptr_t pc = _Unwind_GetIP(context);
    if (pc && s->at < s->end) *s->at++ = reinterpret_cast<void*>(pc);
    // Ends the walk once all 64 slots are full, so frames cannot overflow.
    return s->at < s->end ? _URC_NO_REASON : _URC_END_OF_STACK;
}
#endif

// The signal stays blocked while this runs, so the closing raise takes effect when the handler
// returns, with the default action already restored.
extern "C" void onFatalSignal(int sig) {
    // Fits the longest case: 4095 for folder, 6 for crash-, 31 digits, 4 for .txt and the final
    // zero make 4137.
    char path[4200];
    std::strcpy(path, folder);
    size_t len = std::strlen(path);
    // crash-SECONDS.txt; time() is safe to call here.
    char stamp[32];
    unsigned long long now = static_cast<unsigned long long>(std::time(nullptr));
    int i = 0;
    char rev[32];
    do {
        rev[i++] = char('0' + now % 10);
        now /= 10;
    } while (now && i < 31);
    int s = 0;
    while (i > 0) stamp[s++] = rev[--i];
    stamp[s] = 0;
    std::strcpy(path + len, "crash-");
    std::strcat(path, stamp);
    std::strcat(path, ".txt");
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        put(fd, header);
        put(fd, "signal: ");
        putNumber(fd, unsigned(sig));
        put(fd, " ");
        put(fd, signalName(sig));
        put(fd, "\ntime: ");
        put(fd, stamp);
        put(fd, " (seconds since 1970, UTC)\nbacktrace:\n");
#ifdef CANOPY_HAS_EXECINFO
        int n = backtrace(frames, maxFrames);
        backtrace_symbols_fd(frames, n, fd);
#else
        UnwindState state{frames, frames + maxFrames};
        _Unwind_Backtrace(collectFrame, &state);
        for (void** f = frames; f < state.at; ++f) {
            put(fd, "  ");
            putNumber(fd, reinterpret_cast<uintptr_t>(*f), 16);
            put(fd, "\n");
        }
#endif
        ::close(fd);
    }
    put(STDERR_FILENO, "canopy: crashed (");
    put(STDERR_FILENO, signalName(sig));
    put(STDERR_FILENO, "); report written to ");
    put(STDERR_FILENO, path);
    put(STDERR_FILENO, "\n");
    // Die of the same signal, so that the parent and the system see the real cause.
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}
} // namespace

namespace CrashReport {

void install(const std::string& dataDir, const std::string& version) {
    std::string dir = dataDir.empty() ? std::string(".") : dataDir;
    if (dir.back() != '/') dir += '/';
    // A folder too long for the buffer leaves the handlers uninstalled.
    if (dir.size() >= sizeof folder) return;
    std::strcpy(folder, dir.c_str());
    std::snprintf(header, sizeof header, "Canopy Quest %s crashed\n", version.c_str());
#ifdef CANOPY_HAS_EXECINFO
    backtrace(frames, 1); // loads the unwinder now: it may allocate the first time
#endif
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    // SA_ONSTACK moves the handler to altStack, needed when the normal stack has run out.
    // SA_RESETHAND restores the default action on entry, so the same signal cannot start the
    // handler again.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : caughtSignals) sigaction(sig, &action, nullptr);
}

std::vector<std::string> takeNewReports(const std::string& dataDir) {
    std::vector<std::string> fresh;
    std::vector<fs::path> all;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir, ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind("crash-", 0) != 0 || e.path().extension() != ".txt") continue;
        // The extension of crash-17.seen.txt is also .txt, so seen reports need this longer test;
        // they count only towards the limit.
        if (name.size() > 9 && name.compare(name.size() - 9, 9, ".seen.txt") == 0) {
            all.push_back(e.path());
            continue;
        }
        fs::path seen = e.path();
        seen.replace_extension(".seen.txt");
        // If the rename fails the old name is kept, and the next start reports it again.
        fs::rename(e.path(), seen, ec);
        Log::warn(cat("the last run crashed; its report is ", ec ? e.path().string() : seen.string()));
        fresh.push_back(ec ? e.path().string() : seen.string());
        all.push_back(ec ? e.path() : seen);
    }
    // Names carry the time, so the oldest sort first.
    std::sort(all.begin(), all.end());
    // With 7 reports, i takes 0 and 1, so the two oldest go and five stay.
    for (size_t i = 0; i + keptReports < all.size(); ++i) fs::remove(all[i], ec);
    return fresh;
}

} // namespace CrashReport
