/*
 * Keeps one entry per failed advert: failed() books a time, run() loads what is due, loaded() and
 * forget() drop the entry.
 */
#include "services/LoadRetry.h"

#include <algorithm>
#include <cmath>

double LoadRetry::failed(AdHandle handle, double now) {
    Entry& e = entries_[handle];
    // Earlier failures of 0, 1 and 2 wait 2, 4 and 8 s; at 5, 2 * 32 = 64 is cut to 60.
    double wait = std::min(maxDelay, firstDelay * std::pow(2.0, std::min(e.failures, 16)));
    ++e.failures;
    e.at = now + wait;
    e.waiting = true;
    return wait;
}

void LoadRetry::loaded(AdHandle handle) {
    entries_.erase(handle);
}

void LoadRetry::forget(AdHandle handle) {
    entries_.erase(handle);
}

std::vector<AdHandle> LoadRetry::due(double now) {
    std::vector<AdHandle> out;
    for (auto& [handle, e] : entries_)
        if (e.waiting && e.at <= now) {
            // Keeps a load already asked for from being asked again each frame.
            e.waiting = false;
            out.push_back(handle);
        }
    return out;
}

void LoadRetry::run(AdNetwork& network, double now) {
    for (AdHandle h : due(now))
        network.load(h);
}
