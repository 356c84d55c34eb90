#include <emscripten/eventloop.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/ads/house_ads.h"

namespace engine {

// ---------------------------------------------------------------- the browser's timers
//
// A page has one thread: the jobs the worker would run wait in jobs_ and a browser timer runs
// them when due, between frames. They notify the listeners as the worker does, and the
// listeners hand on to the main-thread queue as they do on a desktop.

HouseAds::HouseAds(Log& log, AppServices& app, AdFill fill, uint64_t seed)
    : log_(log), app_(app), fill_(fill), random_(seed) {}

HouseAds::~HouseAds() {
    if (timer_ != 0) {
        emscripten_clear_timeout(timer_);
    }
}

void HouseAds::work() {
    timer_ = 0;
    while (!jobs_.empty() && runnable(jobs_.begin()->first)) {
        std::function<void()> job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        running_ = true;
        job();
        running_ = false;
    }
    armTimer();
}

void HouseAds::armTimer() {
    if (timer_ != 0) {
        emscripten_clear_timeout(timer_);
        timer_ = 0;
    }
    // On game time the frame runs the jobs (advanceGameClock), never a timer.
    if (jobs_.empty() || gameTime_) {
        return;
    }
    const double ms = std::max(
        0.0,
        std::chrono::duration<double, std::milli>(jobs_.begin()->first - Clock::now()).count());
    timer_ =
        emscripten_set_timeout([](void* self) { static_cast<HouseAds*>(self)->work(); }, ms, this);
}

void HouseAds::onWorker(double delay, std::function<void()> fn) {
    const auto due =
        now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
    // Equal times keep their order: a multimap inserts after its equals.
    jobs_.emplace(due, std::move(fn));
    // A job made by a job is taken by the loop in work(), which arms the timer after it.
    if (!running_) {
        armTimer();
    }
}

// Nothing to wait for: jobs run between the page's frames, never during a call.
void HouseAds::settle(std::chrono::milliseconds) {}

void HouseAds::advanceGameClock(double seconds) {
    gameNow_ =
        std::max(gameNow_, Clock::time_point{} + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds)));
    advancing_ = true;
    work();
    advancing_ = false;
}

}  // namespace engine
