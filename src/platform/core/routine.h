#pragma once
// Routines: functions that run across frames, written as C++20 coroutines.
//
//   engine::Routine Blink::flash() {
//       co_await engine::WaitSeconds{0.5};
//       co_await engine::NextFrame{};
//   }
//   startRoutine("flash", flash());
//
// A routine belongs to the component that started it and ends with it: it is
// stopped when the component is destroyed or its object is deactivated.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// Suspends until the next frame's routine pass.
struct NextFrame {};
// Suspends until at least seconds of game time have passed.
struct WaitSeconds {
    double seconds = 0;
};

class Routine {
  public:
    struct Wait {
        enum class Kind { None, Frame, Seconds } kind = Kind::None;
        double seconds = 0;
    };

    struct promise_type {
        Wait wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // A routine that throws is a programmer's mistake.
        void unhandled_exception() { std::terminate(); }
        std::suspend_always await_transform(NextFrame) {
            wait = {Wait::Kind::Frame, 0};
            return {};
        }
        std::suspend_always await_transform(WaitSeconds w) {
            wait = {Wait::Kind::Seconds, w.seconds};
            return {};
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    // True when there is nothing left to run.
    bool done() const { return !h_ || h_.done(); }
    // Runs the body up to its next suspension and returns what it now waits for.
    Wait resume() {
        h_.promise().wait = {};
        h_.resume();
        return h_.promise().wait;
    }

  private:
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    void reset() {
        if (h_) {
            h_.destroy();
            h_ = {};
        }
    }
    std::coroutine_handle<promise_type> h_;
};

}  // namespace engine
