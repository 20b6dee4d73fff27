#pragma once
// Hands work from other threads (downloads, service back ends) to the main thread, where game
// state may be touched. The engine drains the queue once at the start of every frame.

#include <cstddef>
#include <functional>

class MainThreadQueue {
public:
    /// Queues task to run on the main thread at the next drain; callable from any thread.
    static void post(std::function<void()> task);
    /// Runs, in posting order, every task posted before this call; returns how many ran.
    /// Tasks posted meanwhile wait for the next drain. Main thread only.
    static size_t drain();
    /// Drops every task not yet run (their captures are destroyed on the calling thread).
    static void clear();
    /// Tasks waiting for the next drain.
    static size_t pending();
};
