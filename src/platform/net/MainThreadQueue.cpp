#include "platform/net/MainThreadQueue.h"

#include "platform/core/Log.h"

#include <cassert>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace {
struct QueueState {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    bool draining = false;
};

QueueState& state() {
    static QueueState s;
    return s;
}
} // namespace

void MainThreadQueue::post(std::function<void()> task) {
    assert(task && "posted an empty task");
    if (!task) return;
    QueueState& s = state();
    std::lock_guard lock(s.mutex);
    s.tasks.push_back(std::move(task));
}

size_t MainThreadQueue::drain() {
    QueueState& s = state();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(s.mutex);
        // A task that drains would run work posted after this frame's batch was taken.
        assert(!s.draining && "MainThreadQueue::drain called from inside a task");
        if (s.draining) return 0;
        s.draining = true;
        batch.swap(s.tasks);
    }
    for (auto& task : batch) {
        // One failing notice must not drop the others of the frame.
        try {
            task();
        } catch (const std::exception& e) {
            Log::error(cat("main-thread task threw: ", e.what()));
        } catch (...) {
            Log::error("main-thread task threw a non-standard exception");
        }
    }
    {
        std::lock_guard lock(s.mutex);
        s.draining = false;
    }
    return batch.size();
}

void MainThreadQueue::clear() {
    QueueState& s = state();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(s.mutex);
        dropped.swap(s.tasks);
    }
    // Destroyed outside the lock: a capture's destructor may post again.
}

size_t MainThreadQueue::pending() {
    QueueState& s = state();
    std::lock_guard lock(s.mutex);
    return s.tasks.size();
}
