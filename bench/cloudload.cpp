// A load run of the game services: many simulated devices over loopback, each signing in, then
// saving its game and posting a score in turns, all at once. Reports requests per second,
// latency percentiles and errors per kind, then checks that every save and score arrived once.
//   bench_cloudload [--cloud services|hosted] [--devices N] [--rounds N] [--bytes N]
// "services" starts the services server in this process over a database file in a temporary
// folder; "hosted" uses the server of tools/cloud-server.sh start (its server.json in
// $CANOPY_CLOUD_STATE, else /tmp/canopy-cloud-$UID).

#include "platform/core/Log.h"
#include "platform/services/local/HttpGameCloud.h"
#include "platform/services/local/ParseGameCloud.h"
#include "platform/services/local/ServicesDatabase.h"
#include "platform/services/server/ServicesServer.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Results of one device for one kind of request. Each thread writes only to the element of its own
// device, so no lock is needed. A failed request adds its time to ms as well as raising errors.
struct Kind {
    std::vector<double> ms;
    int errors = 0;
    std::string firstError;
};

// Sorts its own copy, so the caller's order stays. With 1,280 samples p50 reads index 640; p = 100
// would give 1,280 and is held to the last index, 1,279. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p / 100.0 * double(v.size())))];
}

// Merges the devices' lists before taking percentiles, since percentiles of single devices cannot
// be averaged. Call it only after the threads are joined. The rate divides by the time of the
// whole run, in which saves and scores alternate. The error printed is that of the lowest-numbered
// device that had one, not the earliest in time.
void report(const char* name, const std::vector<Kind>& perDevice, double seconds) {
    Kind all;
    for (const Kind& k : perDevice) {
        all.ms.insert(all.ms.end(), k.ms.begin(), k.ms.end());
        all.errors += k.errors;
        if (all.firstError.empty()) all.firstError = k.firstError;
    }
    std::printf("%-12s %7zu requests %8.1f/s  p50 %7.2f ms  p95 %7.2f ms  p99 %7.2f ms  max %7.2f ms  errors %d\n",
                name, all.ms.size(), double(all.ms.size()) / seconds, percentile(all.ms, 50), percentile(all.ms, 95),
                percentile(all.ms, 99), all.ms.empty() ? 0 : *std::max_element(all.ms.begin(), all.ms.end()),
                all.errors);
    if (!all.firstError.empty()) std::printf("             first error: %s\n", all.firstError.c_str());
}

std::string hostedStateDir() {
    // A variable that is set but empty counts as unset.
    if (const char* s = std::getenv("CANOPY_CLOUD_STATE"); s && *s) return s;
    return "/tmp/canopy-cloud-" + std::to_string(::getuid());
}

} // namespace

// Returns 0 when every device passes the final check, 1 when the server, a sign-in or the check
// fails, and 2 for a bad option.
int main(int argc, char** argv) {
    std::string kind = "services";
    int devices = 32, rounds = 40;
    size_t bytes = 4096;
    // Options are read in pairs of flag and value. Text that is not a number becomes 0 in atoi and
    // is then raised to the lower limit, so "--devices abc" runs one device.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--cloud") kind = value;
        else if (flag == "--devices") devices = std::clamp(std::atoi(value.c_str()), 1, 1000);
        else if (flag == "--rounds") rounds = std::clamp(std::atoi(value.c_str()), 1, 100000);
        else if (flag == "--bytes") bytes = size_t(std::clamp(std::atoi(value.c_str()), 1, 3 * 1024 * 1024));
        else {
            std::cerr << "bench_cloudload: unknown option " << flag << "\n";
            return 2;
        }
    }
    Log::setEcho(false);

    // Declared before the server and the devices, so on an early return it is destroyed after
    // them, while nothing can still be using it.
    ServicesDatabase db;
    ServicesServer server;
    std::filesystem::path folder;
    std::string hostedUrl, appId;
    if (kind == "services") {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("canopy-cloudload-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::string error;
        if (!db.open(folder.string()) || !server.start(db, 0, error)) {
            std::cerr << "bench_cloudload: cannot start the services server: " << error << "\n";
            return 1;
        }
    } else if (kind == "hosted") {
        std::ifstream in(std::filesystem::path(hostedStateDir()) / "server.json");
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, bad JSON gives a discarded value instead of a throw. A missing file
        // leaves the text empty and ends the same way, so the one is_object test catches both.
        auto j = nlohmann::json::parse(text.str(), nullptr, false);
        if (!j.is_object()) {
            std::cerr << "bench_cloudload: no hosted server in " << hostedStateDir()
                      << " (tools/cloud-server.sh start)\n";
            return 1;
        }
        hostedUrl = j["url"], appId = j["appId"];
    } else {
        std::cerr << "bench_cloudload: --cloud is services or hosted\n";
        return 2;
    }

    // Each device signs in first, outside the timed part.
    struct Device {
        // Each device has its own client, and in hosted mode its own in-memory store too, so that
        // no two devices share stored settings.
        std::shared_ptr<GameCloud> cloud;
        std::shared_ptr<SettingsStore> store;
        CloudPlayer player;
    };
    // Sized once and never resized, because the threads hold references to its elements.
    std::vector<Device> phones(static_cast<size_t>(devices));
    // Goes into the player names and the board name. A hosted server may still hold the scores of
    // earlier runs, and the final check needs a board with exactly this run's devices on it.
    std::string run = std::to_string(::getpid());
    std::string board = "load-" + run;
    for (int i = 0; i < devices; ++i) {
        Device& d = phones[size_t(i)];
        if (kind == "services") {
            d.cloud = std::make_shared<HttpGameCloud>(server.url());
        } else {
            d.store = std::make_shared<SettingsStore>();
            d.store->openInMemory();
            d.cloud = std::make_shared<ParseGameCloud>(hostedUrl, appId, d.store);
        }
        // Fills in d.player, whose id every later request of this device passes.
        CloudOutcome o = d.cloud->addPlayer("Load " + run + " " + std::to_string(i), d.player);
        if (!o.ok()) {
            std::cerr << "bench_cloudload: sign-in failed: " << o.error << "\n";
            return 1;
        }
    }

    std::vector<Kind> saves(static_cast<size_t>(devices)), scores(static_cast<size_t>(devices));
    // A starting gate: each thread counts itself in and yields until all have arrived, so that no
    // device sends requests before the others are there.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    // Taken before the threads are created, so the total includes starting them and waiting at the
    // gate. The latencies do not.
    auto start = Clock::now();
    for (int i = 0; i < devices; ++i)
        threads.emplace_back([&, i] {
            Device& d = phones[size_t(i)];
            ++ready;
            while (ready < devices)
                std::this_thread::yield();
            // The first save is committed on revision 0, and each later one on the revision that
            // the last successful commit returned.
            int64_t revision = 0;
            std::vector<uint8_t> data(bytes);
            for (int r = 0; r < rounds; ++r) {
                // The bytes depend on position, round and device: byte 1 of device 3 in round 39
                // is 31 + 39 + 3 = 73. From one round to the next every byte changes, so an old
                // save cannot pass for the newest. Filling happens before t0 and is not part of
                // the latency.
                for (size_t b = 0; b < data.size(); ++b)
                    data[b] = uint8_t(b * 31 + size_t(r) + size_t(i));
                SavedGameMetadata m;
                auto t0 = Clock::now();
                CloudOutcome o = d.cloud->commitSave(d.player.id, "MySaveGame", revision, data, (r + 1) * 60000,
                                                     "round " + std::to_string(r), m);
                saves[size_t(i)].ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                // After a failure the old revision is kept, and m is not read. The count is
                // compared before it is raised, so only the first error's text is stored.
                if (o.ok())
                    revision = m.revision;
                else if (saves[size_t(i)].errors++ == 0)
                    saves[size_t(i)].firstError = o.error;
                t0 = Clock::now();
                // Scores rise each round, so a device's best must be its last: device 31 in round
                // 39 posts 39,031. As there are at most 1,000 devices, i stays below 1,000 and no
                // two posts have the same score.
                o = d.cloud->reportScore(d.player.id, board, int64_t(r) * 1000 + i);
                scores[size_t(i)].ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (!o.ok() && scores[size_t(i)].errors++ == 0) scores[size_t(i)].firstError = o.error;
            }
        });
    // Joining makes the results readable here without locks, and it must come before the end time
    // is taken.
    for (auto& t : threads)
        t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("%s cloud: %d devices x %d rounds, %zu-byte saves, %.2f s\n", kind.c_str(), devices, rounds, bytes,
                seconds);
    report("saves", saves, seconds);
    report("score posts", scores, seconds);
    // Each round makes two requests, a save and a score: 32 devices and 40 rounds give 2,560.
    std::printf("%-12s %8.1f requests/s in all\n", "both", 2.0 * devices * rounds / seconds);

    // Nothing lost or doubled: each save is at the revision of its last round with that round's
    // bytes, each best score is that of the last round, and the board has every device once.
    int wrong = 0;
    for (int i = 0; i < devices; ++i) {
        Device& d = phones[size_t(i)];
        SavedGameMetadata m;
        std::vector<uint8_t> data;
        CloudOutcome o = d.cloud->openSave(d.player.id, "MySaveGame", ConflictPolicy::LongestPlaytime, m, data);
        bool ok = o.ok() && m.revision == rounds && data.size() == bytes &&
                  data[1] == uint8_t(31 + size_t(rounds - 1) + size_t(i)) && m.playedTimeMs == int64_t(rounds) * 60000;
        std::vector<BoardStanding> s;
        // The standings are asked for only if the save was right. The board must count exactly as
        // many players as there are devices, so a missing or doubled entry fails the check for
        // each device that gets this far.
        ok = ok && d.cloud->standings(d.player.id, {board}, s).ok() && s.size() == 1 && s[0].hasScore &&
             s[0].best == int64_t(rounds - 1) * 1000 + i && s[0].players == devices;
        if (!ok) {
            ++wrong;
            // Only the first device that fails is printed; the others are just counted.
            if (wrong == 1) std::printf("device %d: revision %lld, %s\n", i, (long long)m.revision, o.error.c_str());
        }
    }
    std::printf("check: %d of %d devices hold exactly what they sent%s\n", devices - wrong, devices,
                wrong ? "" : " (nothing lost or doubled)");
    // The server stops before the database it works on is closed, and the folder goes last because
    // the database file lies in it. In hosted mode the folder path is empty and nothing is
    // removed.
    server.stop();
    db.close();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    return wrong ? 1 : 0;
}
