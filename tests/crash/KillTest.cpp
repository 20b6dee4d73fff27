// The game is killed (SIGKILL) at random moments of a scripted play-through, and each time the
// store must open, hold only values the game wrote, and keep every write that had completed.
// The play-through launches level 3 and walks the hero into it while it writes a numbered series
// of keys, echoing after each write; the last echo seen before the kill marks a completed write.
//
// CANOPY_CRASH_KILLS sets the number of kills (default 40; the full check runs 200).

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

#include <chrono>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int series = 40000;  // numbered writes, one a frame; 40 µs to 1 ms each, by the machine

fs::path workDir() {
    static fs::path dir = fs::temp_directory_path() / ("canopy-crash-" + std::to_string(::getpid()));
    return dir;
}

std::string scenarioText() {
    std::ostringstream s;
    s << "store set Unlocked_Level 10\nstore set FireBtn 1\nload-scene 2\nadverts off\nframes 3\n"
         "call /LevelMap:LevelScreen.launch 2\nframes 2\nkey down right\n";
    for (int i = 1; i <= series; ++i)
        s << "store set CrashSeq_" << i << " " << i << "\nstore set CrashLast " << i << "\necho wrote " << i
          << "\nframes 1\n";
    // Then hours of play without writes: a run is always killed, never ends on its own, however
    // much faster the machine runs than when it was timed.
    for (int i = 0; i < 10; ++i)
        s << "wait 3600\n";
    return s.str();
}

struct Child {
    pid_t pid = -1;
    fs::path data, out, err;
};

Child start(const fs::path& scenario, int n) {
    Child r;
    r.data = workDir() / ("data" + std::to_string(n));
    r.out = workDir() / ("out" + std::to_string(n));
    r.err = workDir() / ("err" + std::to_string(n));
    fs::remove_all(r.data);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, r.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, r.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {CANOPY_BINARY, "--headless", "--scenario", scenario.string(), "--data-dir",
                                     r.data.string(), "--fresh-data", "--seed", "3"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&r.pid, CANOPY_BINARY, &fa, nullptr, argv.data(), environ) != 0) r.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

int lastEcho(const fs::path& out) {
    std::ifstream in(out);
    int last = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("wrote ", 0) == 0) last = std::atoi(line.c_str() + 6);
    return last;
}

// What the store holds after a kill; "" when it is fine, else what is wrong.
std::string check(const Child& r, const std::map<std::string, bool>& gameKeys) {
    int completed = lastEcho(r.out);
    SettingsStore store;
    if (!store.open(r.data.string())) return "the store did not open from its file";
    std::ostringstream bad;
    int seen = 0;
    for (auto& [key, value] : store.dump()) {
        if (key.rfind("CrashSeq_", 0) == 0) {
            int i = std::atoi(key.c_str() + 9);
            if (value != std::to_string(i)) bad << key << " holds " << value << "; ";
            seen = std::max(seen, i);
        } else if (key == "CrashLast") {
        } else if (auto it = gameKeys.find(key); it == gameKeys.end()) {
            bad << "a key the game never writes: " << key << "=" << value << "; ";
        } else if (it->second != (value.front() == '"')) {
            bad << key << " holds " << value << ", not the kind the game writes; ";
        }
    }
    for (int i = 1; i <= seen; ++i)
        if (!store.hasKey("CrashSeq_" + std::to_string(i))) bad << "CrashSeq_" << i << " lost before " << seen << "; ";
    if (seen < completed) bad << "writes up to " << completed << " completed, only " << seen << " kept; ";
    if (seen > 0 && store.getInt("CrashLast") < seen - 1) bad << "CrashLast " << store.getInt("CrashLast") << " behind " << seen << "; ";
    return bad.str();
}

TEST(CrashSafety, KilledAtRandomMomentsTheStoreKeepsEveryCompletedWrite) {
    Log::setEcho(false);
    fs::create_directories(workDir());
    fs::path scenario = workDir() / "play.scenario";
    std::ofstream(scenario) << scenarioText();

    // A run that is not killed names the keys the game itself writes, and whether each is text.
    // It also times start-up (to the first write) and the whole series of writes, so that the
    // kills spread over start-up and the writing on a slow machine (a sanitizer build) as on a
    // fast one.
    std::map<std::string, bool> gameKeys;
    int startMs = 0, endMs = 0;
    {
        Child r = start(scenario, 0);
        ASSERT_GT(r.pid, 0);
        auto t0 = std::chrono::steady_clock::now();
        auto elapsedMs = [&] {
            return static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
        };
        int last = 0;
        while ((last = lastEcho(r.out)) < series && elapsedMs() < 300000) {
            if (last > 0 && startMs == 0) startMs = elapsedMs();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        endMs = elapsedMs();
        ::kill(r.pid, SIGKILL);
        ::waitpid(r.pid, nullptr, 0);
        ASSERT_EQ(lastEcho(r.out), series) << "the play-through did not get through its writes";
        if (startMs == 0) startMs = endMs;
        SettingsStore store;
        ASSERT_TRUE(store.open(r.data.string()));
        for (auto& [key, value] : store.dump())
            if (key.rfind("Crash", 0) != 0) gameKeys[key] = value.front() == '"';
    }

    const char* env = std::getenv("CANOPY_CRASH_KILLS");
    int kills = env ? std::max(1, std::atoi(env)) : 40;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayMs(startMs / 3, std::max(endMs, startMs / 3 + 1));
    constexpr int parallel = 4;
    int done = 0, mid = 0, finished = 0;
    while (done < kills) {
        std::vector<Child> runs;
        std::vector<int> delays;
        std::vector<std::chrono::steady_clock::time_point> killAt;
        for (int k = 0; k < parallel && done + k < kills; ++k) {
            auto started = std::chrono::steady_clock::now();
            runs.push_back(start(scenario, k + 1));
            ASSERT_GT(runs.back().pid, 0);
            delays.push_back(delayMs(rng));
            killAt.push_back(started + std::chrono::milliseconds(delays.back()));
        }
        // Each run dies at its own moment: the earliest first, whatever order they started in.
        std::vector<size_t> order(runs.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return killAt[x] < killAt[y]; });
        for (size_t k : order) {
            std::this_thread::sleep_until(killAt[k]);
            ::kill(runs[k].pid, SIGKILL);
        }
        for (size_t k = 0; k < runs.size(); ++k) {
            int status = 0;
            ::waitpid(runs[k].pid, &status, 0);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            // A run that got to the end first (a machine that sped up after the start-up was
            // timed) is no crash sample, but its store is checked all the same.
            if (!killed && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                ++finished;
            } else if (!killed) {
                std::ifstream err(runs[k].err);
                std::string text((std::istreambuf_iterator<char>(err)), {});
                ADD_FAILURE() << "run " << done + k << " failed before its kill, status " << status << ": "
                              << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
            }
            const int wrote = lastEcho(runs[k].out);
            if (killed && wrote > 0 && wrote < series) ++mid;
            std::string why = check(runs[k], gameKeys);
            EXPECT_EQ(why, "") << "kill " << done + k << " after " << delays[k] << " ms";
        }
        done += static_cast<int>(runs.size());
    }
    // Many kills must land in the writing part of the play, or the test checks little (about
    // nine in ten do; a quarter leaves room for a machine that speeds up during the test).
    EXPECT_GT(mid, kills / 4) << "start-up " << startMs << " ms, writes until " << endMs << " ms";
    EXPECT_LT(finished, kills / 2) << "most runs ended before their kill: the test checked little";
    fs::remove_all(workDir());
}

}  // namespace
