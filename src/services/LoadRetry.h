#pragma once
// Failed advert loads asked again, as mediation does: 2 s after the first failure, then twice as
// long after each further one, never more than 60 s apart; a load that succeeds starts the count
// again. Without it a network with no fill at start would never be asked again in the run.

#include "platform/services/AdNetwork.h"

#include <map>
#include <vector>

class LoadRetry {
public:
    static constexpr double firstDelay = 2; // s of real time after the first failure
    static constexpr double maxDelay = 60;  // s; the longest wait between two loads

    /// A load of `handle` failed at `now` (real seconds); returns the wait before it is asked again.
    double failed(AdHandle handle, double now);
    /// A load of `handle` succeeded: the next failure waits firstDelay again.
    void loaded(AdHandle handle);
    /// The advert is gone (destroyed, replaced): no retry.
    void forget(AdHandle handle);
    /// The adverts whose wait has ended by `now`, taken off the schedule (their count kept).
    std::vector<AdHandle> due(double now);
    /// Loads `handle` on `network` for every due retry; the components call it each frame.
    void run(AdNetwork& network, double now);

private:
    struct Entry {
        int failures = 0;
        double at = 0;
        bool waiting = false;
    };
    std::map<AdHandle, Entry> entries_;
};
