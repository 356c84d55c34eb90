/*
 * Copies what engine::Input reports for a frame into plain structs that gtest can compare and
 * print. capture() reads the accessors and gathers the touches in index order. The PrintTo
 * overloads sit in the namespaces of the types they print, because gtest finds them there by
 * argument-dependent lookup when an expectation fails.
 */
#pragma once
// One frame of Input as a comparable, printable value, so tests can state whole frames.

#include <ostream>
#include <vector>

#include "platform/input/input.h"

namespace engine {
inline void PrintTo(Vec2 v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
}  // namespace engine

namespace input_testing {

struct TouchState {
    int id = 0;
    engine::Vec2 position = {};
    engine::Vec2 delta = {};
    friend bool operator==(const TouchState&, const TouchState&) = default;
};

struct FrameState {
    bool down = false;
    bool up = false;
    bool held = false;
    engine::Vec2 pointer = {};
    std::vector<TouchState> touches = {};
    bool back = false;
    // Floats compare exactly and touches compare in order, so an expected frame must hold the very
    // values the input produces, with no tolerance.
    friend bool operator==(const FrameState&, const FrameState&) = default;
};

inline FrameState capture(const engine::Input& in) {
    FrameState f{in.pointerDown(), in.pointerUp(), in.pointerHeld(), in.pointerPosition(), {},
                 in.backPressed()};
    for (int i = 0; i < in.touchCount(); ++i) {
        const engine::Input::Touch& t = in.touch(i);
        f.touches.push_back({t.id, t.position, t.delta});
    }
    return f;
}

inline void PrintTo(const TouchState& t, std::ostream* os) {
    *os << "#" << t.id << " at (" << t.position.x << ", " << t.position.y << ") moved ("
        << t.delta.x << ", " << t.delta.y << ")";
}

inline void PrintTo(const FrameState& f, std::ostream* os) {
    *os << "{" << (f.back ? "back " : "") << (f.down ? "down " : "") << (f.up ? "up " : "")
        << (f.held ? "held " : "") << "at (" << f.pointer.x << ", " << f.pointer.y << ")";
    for (const TouchState& t : f.touches) {
        *os << "; ";
        PrintTo(t, os);
    }
    *os << "}";
}

}  // namespace input_testing
