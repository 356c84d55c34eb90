/*
 * Checks that jobs posted to the engine's main-thread queue run inside a frame, on the thread that
 * runs the frames. One test has eight threads post while the main thread keeps running frames, and
 * files each job under its sender to check thread and order. The other posts from within a running
 * job and counts the runs after each frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "platform/dispatch/main_thread_queue.h"
#include "support/test_game.h"

TEST(MainThreadQueue, WorkFromManyThreadsRunsOnTheMainThreadInPostOrderPerSender) {
    testing_support::TestGame game;
    engine::MainThreadQueue& q = game.engine().mainThread();
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    const std::thread::id mainId = std::this_thread::get_id();
    std::map<int, std::vector<int>> seen;  // touched only on the main thread
    std::atomic<bool> offMain{false};
    std::atomic<int> started{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            ++started;
            // Each sender spins here until all eight have started, so that their posts overlap
            // instead of coming one thread after another.
            while (started < kThreads) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kEach; ++i) {
                q.post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) {
                        offMain = true;
                    }
                    seen[t].push_back(i);
                });
            }
        });
    }
    // Frames run while the senders post, as they would in the game.
    size_t total = 0;
    // Ends once 8 * 500 = 4000 jobs have run. The map needs no lock as long as its jobs run inside
    // frame() on this thread.
    while (total < size_t(kThreads * kEach)) {
        game.frame();
        total = 0;
        for (auto& [_, v] : seen) {
            total += v.size();
        }
    }
    for (auto& s : senders) {
        s.join();
    }
    game.frame();
    EXPECT_FALSE(offMain);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kEach));
        for (int i = 0; i < kEach; ++i) {
            ASSERT_EQ(seen[t][i], i) << "sender " << t;
        }
    }
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    testing_support::TestGame game;
    engine::MainThreadQueue& q = game.engine().mainThread();
    int ran = 0;
    q.post([&] {
        ++ran;
        q.post([&] { ++ran; });
    });
    game.frame();
    EXPECT_EQ(ran, 1);
    game.frame();
    EXPECT_EQ(ran, 2);
}
