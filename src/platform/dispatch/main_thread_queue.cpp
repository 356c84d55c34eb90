/*
 * Queues functions under a lock and runs them in posting order on the thread calling drain.
 */
#include "platform/dispatch/main_thread_queue.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so fn runs unlocked; what it posts waits for the next drain.
        work.swap(queue_);
    }
    for (auto& fn : work) {
        if (fn) {
            fn();
        }
    }
    return work.size();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace engine
