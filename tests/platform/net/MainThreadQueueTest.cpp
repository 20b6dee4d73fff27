/*
 * Posts closures from worker threads and from inside running tasks, then drains them on the test's
 * own thread to pin down the queue's contract. A drain runs the tasks that were waiting and
 * returns how many it ran, a task posted during a drain is left for the next one, and a clear
 * destroys waiting tasks without running them. The queue is reached through static calls and so is
 * shared by the tests, which is why each test clears it first.
 */
#include "platform/net/MainThreadQueue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

TEST(MainThreadQueue, TasksFromManyThreadsRunOnTheDrainingThreadInPostingOrder) {
    MainThreadQueue::clear();
    constexpr int threads = 8;
    constexpr int perThread = 500;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::map<int, std::vector<int>> ranByThread; // only touched by the drained tasks
    std::atomic<bool> wrongThread{false};
    std::atomic<int> posted{0};

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // The loop values t and i are captured by copy because the task may run after the
                // loop has moved on. The shared results are captured by reference and outlive
                // every task, since the last drain comes before the end of the test.
                MainThreadQueue::post([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) wrongThread = true;
                    ranByThread[t].push_back(i);
                });
                // Counted only after the post has returned, so a count of 8 * 500 = 4000 means
                // that every task has been handed over.
                ++posted;
            }
        });
    // Drains while the posters are still at work, as frames would.
    size_t ran = 0;
    while (posted < threads * perThread)
        ran += MainThreadQueue::drain();
    for (auto& poster : posters)
        poster.join();
    // The count can reach 4000 just after a drain has finished, which ends the loop with tasks
    // still waiting. This drain collects them.
    ran += MainThreadQueue::drain();

    EXPECT_EQ(ran, static_cast<size_t>(threads * perThread));
    EXPECT_FALSE(wrongThread);
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(ranByThread[t].size(), static_cast<size_t>(perThread));
        // Order is checked within each poster only; how the eight posters interleave is left open.
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(ranByThread[t][i], i) << "thread " << t;
    }
    EXPECT_EQ(MainThreadQueue::drain(), 0u);
}

TEST(MainThreadQueue, TaskPostedWhileDrainingWaitsForTheNextDrain) {
    MainThreadQueue::clear();
    int second = 0;
    MainThreadQueue::post([&] { MainThreadQueue::post([&] { ++second; }); });
    EXPECT_EQ(MainThreadQueue::drain(), 1u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(MainThreadQueue::pending(), 1u);
    EXPECT_EQ(MainThreadQueue::drain(), 1u);
    EXPECT_EQ(second, 1);
}

TEST(MainThreadQueue, ClearDropsPendingTasks) {
    MainThreadQueue::clear();
    auto token = std::make_shared<int>(0);
    bool ran = false;
    MainThreadQueue::post([&ran, token] { ran = true; });
    // One owner is the local variable and the other is the copy captured by the waiting task.
    EXPECT_EQ(token.use_count(), 2);
    MainThreadQueue::clear();
    EXPECT_EQ(token.use_count(), 1); // the capture was released
    EXPECT_EQ(MainThreadQueue::drain(), 0u);
    EXPECT_FALSE(ran);
}
