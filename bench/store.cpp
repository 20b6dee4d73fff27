// Settings store latency on the main thread. The game writes a value the moment it changes, from
// inside a frame, so what matters is the worst write, background checkpoints included: the
// *Latency benchmarks time 5000 single writes each and report percentiles in microseconds, the
// writes over 1 ms, and how many of those the thread spent asleep (waiting on the disk or a lock,
// as opposed to being preempted by another process on a busy machine).
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int keyCount = 100; // about the number of keys a long-played save holds
constexpr int timedWrites = 5000;

std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < keyCount; ++i)
        keys.push_back("LevelStars" + std::to_string(i));
    return keys;
}

// A store in a fresh folder of the system's temporary directory, removed afterwards.
struct BenchStore {
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "canopy-store-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        Log::setEcho(false);
        store.open(dir);
        for (const std::string& key : keys)
            store.setInt(key, 0);
    }
    ~BenchStore() {
        store.close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir;
    std::vector<std::string> keys = makeKeys();
    SettingsStore store;
};

// One timed write: wall time, and whether the thread slept voluntarily meanwhile.
struct Sample {
    double micros;
    bool slept;
};

template <class Write> Sample timeWrite(Write&& write) {
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_THREAD, &before);
    auto start = std::chrono::steady_clock::now();
    write();
    auto end = std::chrono::steady_clock::now();
    getrusage(RUSAGE_THREAD, &after);
    return {std::chrono::duration<double, std::micro>(end - start).count(),
            after.ru_nvcsw != before.ru_nvcsw};
}

void reportPercentiles(benchmark::State& state, const std::vector<Sample>& samples) {
    std::vector<double> micros;
    double sleptOver1ms = 0;
    for (const Sample& sample : samples) {
        micros.push_back(sample.micros);
        if (sample.micros > 1000.0 && sample.slept) ++sleptOver1ms;
    }
    state.counters["slept_over_1ms"] = sleptOver1ms;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = micros.back();
    state.counters["over_1ms"] = static_cast<double>(
        std::count_if(micros.begin(), micros.end(), [](double us) { return us > 1000.0; }));
}

// Back-to-back writes, each value different from the last so every commit really writes.
void BM_SetInt(benchmark::State& state) {
    BenchStore bench;
    int value = 1;
    for (auto _ : state) {
        bench.store.setInt(bench.keys[static_cast<size_t>(value % keyCount)], value);
        ++value;
    }
}
BENCHMARK(BM_SetInt);

void BM_GetInt(benchmark::State& state) {
    BenchStore bench;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.store.getInt(bench.keys[static_cast<size_t>(i++ % keyCount)]));
}
BENCHMARK(BM_GetInt);

// Percentiles of single writes; state.range(0) is the pause between writes in microseconds
// (0: a burst that outruns the checkpointer; 200 and 2000: writes spread out, checkpoints
// running between them; the game itself writes a few values per second at most).
void BM_SetIntLatency(benchmark::State& state) {
    const auto pause = std::chrono::microseconds(state.range(0));
    std::vector<Sample> samples;
    for (auto _ : state) {
        BenchStore bench;
        samples.clear();
        samples.reserve(timedWrites);
        for (int i = 0; i < timedWrites; ++i) {
            samples.push_back(
                timeWrite([&] { bench.store.setInt(bench.keys[static_cast<size_t>(i % keyCount)], i + 1); }));
            if (pause.count() > 0) std::this_thread::sleep_for(pause);
        }
    }
    reportPercentiles(state, samples);
}
BENCHMARK(BM_SetIntLatency)
    ->Arg(0)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The same for the one string key the game writes ("REWARD_TIME", a 64-bit number as text).
void BM_SetStringLatency(benchmark::State& state) {
    std::vector<Sample> samples;
    for (auto _ : state) {
        BenchStore bench;
        samples.clear();
        for (int i = 0; i < timedWrites; ++i) {
            std::string text = std::to_string(5247893457893245LL + i);
            samples.push_back(timeWrite([&] { bench.store.setString("REWARD_TIME", text); }));
        }
    }
    reportPercentiles(state, samples);
}
BENCHMARK(BM_SetStringLatency)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// An explicit flush waits on the disk by design (the free-coin timer asks for one after a write).
void BM_WriteThenFlush(benchmark::State& state) {
    BenchStore bench;
    int value = 1;
    for (auto _ : state) {
        bench.store.setString("REWARD_TIME", std::to_string(value++));
        bench.store.flush();
    }
}
BENCHMARK(BM_WriteThenFlush)->Unit(benchmark::kMicrosecond);
} // namespace
