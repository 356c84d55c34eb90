#pragma once
// Input played from a gesture timeline, for tests and the command line. Every step takes
// whole frames, played one frame per beginFrame:
//
//   ScriptedInput input;
//   input.press({100, 200}).moveTo({300, 200}, 10).release();  // 12 frames
//   engine.addSystem(&input);
//   while (!input.done()) engine.frame(Engine::kFixedStep);
//
// press, moveTo, release and tap act as the mouse; touchDrag and pinch as fingers (and the
// first finger moves the pointer, as on a touch screen); back presses the back key. Positions are
// pixels, bottom-left origin; the pointer starts at (0, 0).
//
// The same timeline as JSON; "screen" is optional and applies at once:
//   {"screen": [1280, 720], "timeline": [
//     {"op": "press", "at": [100, 200]},
//     {"op": "moveTo", "to": [300, 200], "steps": 10},
//     {"op": "release"},
//     {"op": "tap", "at": [50, 50]},
//     {"op": "wait", "frames": 30},
//     {"op": "touchDrag", "from": [600, 300], "to": [500, 300], "steps": 5},
//     {"op": "pinch", "centre": [640, 360], "fromDistance": 100, "toDistance": 300, "steps": 8},
//     {"op": "back"}]}
// "steps" is 1 when left out. A bad timeline is refused whole, naming the file and the place.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/result.h"
#include "platform/input/input.h"

namespace engine {

class ScriptedInput : public InputSystem {
  public:
    // An empty timeline on a screen of the given size in pixels.
    explicit ScriptedInput(Vec2 screenSize = {1280, 720});

    // One frame: the pointer moves to at (pixels) and goes down. Not while pressed.
    ScriptedInput& press(Vec2 at);
    // steps frames (at least 1): the pointer moves in a straight line to to (pixels), evenly,
    // reaching it on the last frame; pressed or not.
    ScriptedInput& moveTo(Vec2 to, int steps = 1);
    // One frame: the pointer goes up where it is. Only while pressed.
    ScriptedInput& release();
    // One frame: down and up at at (pixels), both reported in that frame. Not while pressed.
    ScriptedInput& tap(Vec2 at);
    // frames frames (at least 1) with nothing happening.
    ScriptedInput& wait(int frames);
    // steps + 2 frames, one finger: lands at from, moves evenly to to over steps frames
    // (at least 1), lifts there in the frame after. Pixels. Not while pressed.
    ScriptedInput& touchDrag(Vec2 from, Vec2 to, int steps = 1);
    // steps + 2 frames, two fingers on a horizontal line through centre (pixels): they land
    // fromDistance apart, spread or close evenly to toDistance over steps frames (at least 1),
    // and lift in the frame after. Distances in pixels, not negative. Not while pressed.
    ScriptedInput& pinch(Vec2 centre, float fromDistance, float toDistance, int steps = 1);
    // One frame: the back key goes down (and up). Pressed or not; the pointer stays as it is.
    ScriptedInput& back();
    // One frame: the pointer moves to at (pixels) and the wheel turns by notches (C++ timelines
    // only). Pressed or not.
    ScriptedInput& wheel(Vec2 at, float notches);

    // Appends a JSON timeline (the format above); label names it in messages. All or nothing.
    Status appendJson(std::string_view text, const std::string& label);
    // Appends a JSON timeline read from a file; messages name the file. All or nothing.
    Status appendFile(const std::filesystem::path& file);

    // True once every step queued so far has been played.
    bool done() const { return steps_.empty(); }

  protected:
    void gatherFrame() override;

  private:
    enum class Op { Press, MoveTo, Release, Tap, Wait, TouchDrag, Pinch, Back, Wheel };
    struct Step {
        Op op = Op::Wait;
        Vec2 a = {}, b = {};  // press/tap: a; moveTo: b; touchDrag: a to b; pinch: centre a
        float fromDistance = 0, toDistance = 0;
        int count = 1;  // moveTo, touchDrag and pinch steps; wait frames
        int64_t frames() const;
    };
    ScriptedInput& queue(const Step& step);

    std::deque<Step> steps_;
    int64_t frameInStep_ = 0;
    Vec2 moveFrom_;
    // Whether the pointer is pressed once everything queued has played.
    bool pressedAtEnd_ = false;
};

}  // namespace engine
