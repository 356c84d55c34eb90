// The house ads' jobs on a desktop: a worker thread of their own runs them when due.

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/ads/house_ads.h"

namespace engine {

HouseAds::HouseAds(Log& log, AppServices& app, AdFill fill, uint64_t seed)
    : log_(log), app_(app), fill_(fill), random_(seed) {
    worker_ = std::thread([this] { work(); });
}

HouseAds::~HouseAds() {
    {
        std::lock_guard lock(jobMutex_);
        stopping_ = true;
    }
    jobWake_.notify_all();
    worker_.join();
}

// ---------------------------------------------------------------- the worker

void HouseAds::work() {
    std::unique_lock lock(jobMutex_);
    for (;;) {
        if (stopping_) {
            return;
        }
        if (jobs_.empty()) {
            jobIdle_.notify_all();
            jobWake_.wait(lock);
            continue;
        }
        const auto due = jobs_.begin()->first;
        if (!runnable(due)) {
            if (gameTime_) {
                // Woken by the frame that moves the game clock on.
                jobIdle_.notify_all();
                jobWake_.wait(lock);
            } else {
                jobWake_.wait_until(lock, due);
            }
            continue;
        }
        std::function<void()> job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        running_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        // advanceGameClock waits for the jobs due now, with later ones still to come.
        jobIdle_.notify_all();
    }
}

void HouseAds::onWorker(double delay, std::function<void()> fn) {
    {
        std::lock_guard lock(jobMutex_);
        const auto due = now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(delay));
        // Equal times keep their order: a multimap inserts after its equals.
        jobs_.emplace(due, std::move(fn));
    }
    jobWake_.notify_all();
}

void HouseAds::settle(std::chrono::milliseconds within) {
    std::unique_lock lock(jobMutex_);
    const auto until = Clock::now() + within;
    jobIdle_.wait_until(
        lock, until, [&] { return !running_ && (jobs_.empty() || jobs_.begin()->first > until); });
}

void HouseAds::advanceGameClock(double seconds) {
    std::unique_lock lock(jobMutex_);
    gameNow_ =
        std::max(gameNow_, Clock::time_point{} + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds)));
    advancing_ = true;
    jobWake_.notify_all();
    // What is due runs now, with what it queues in turn; the bound only keeps a stuck job from
    // hanging the frame.
    jobIdle_.wait_for(lock, std::chrono::seconds(2), [&] {
        return !running_ && (jobs_.empty() || jobs_.begin()->first > gameNow_);
    });
    advancing_ = false;
}

}  // namespace engine
