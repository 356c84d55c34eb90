#pragma once
// Hands work from any thread to the main thread. What is posted starts on the
// main thread at the next frame, in the order it was posted.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
  public:
    // Queues fn; safe from any thread.
    void post(std::function<void()> fn);
    // Runs everything posted before this call, on the calling (main) thread. Work posted
    // while it runs waits for the next call. Returns how many ran.
    size_t drain();
    size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
