/*
 * Plays a queue of pointer, finger and key steps into the input system, one frame for each
 * gatherFrame call. Steps arrive through the chained builder methods, or from JSON text that
 * appendJson checks and turns into the same Step records. Both routes append to steps_, and
 * gatherFrame works on the front step, counting its frames in frameInStep_ and dropping it when
 * they are used up. Both routes also keep pressedAtEnd_, so a wrong order of presses is caught
 * while queueing, not while playing. The builders check with asserts; appendJson returns an error
 * and leaves the queue as it was.
 */
#include "platform/input/scripted_input.h"
#include "platform/data/json_util.h"
#include "platform/data/resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/data/scene_loader.h"

namespace engine {

namespace {

using json = nlohmann::json;

// The fingers of a gesture; every gesture lifts them before the next begins.
constexpr int64_t kFirstFinger = 0;
constexpr int64_t kSecondFinger = 1;

// The point k steps of n along the line. With n = 10 from x = 100 to x = 300, k = 1 gives 120 and
// k = 5 gives 200. Both counts are cast to float first, as an integer division would give 0 until
// the end.
Vec2 along(Vec2 from, Vec2 to, int64_t k, int n) {
    // Exact on the last frame, whatever the rounding on the way.
    return k >= n ? to : from + (to - from) * (static_cast<float>(k) / static_cast<float>(n));
}

// Accepts whole numbers from 1 to the largest int. A number written with a fraction, even 3.0, is
// refused, and out is left alone on failure.
bool readCount(const json& j, int& out) {
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    // Unsigned values are compared as unsigned, before any conversion to a signed type; 2147483648
    // is refused here and does not reach the narrowing cast below.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() < 1 || j.get<uint64_t>() > static_cast<uint64_t>(kMax)) {
            return false;
        }
    } else if (!j.is_number_integer() || j.get<int64_t>() < 1 || j.get<int64_t>() > kMax) {
        return false;
    }
    out = static_cast<int>(j.get<int64_t>());
    return true;
}

// What a key of a step holds, and the message when it holds something else.
enum class Kind { Point, Count, Distance };

// Point is the fallback for every other key, so this relies on unknown keys having been refused
// first. A new key that holds a count or a distance must be added here.
Kind kindOf(std::string_view key) {
    if (key == "steps" || key == "frames") {
        return Kind::Count;
    }
    if (key == "fromDistance" || key == "toDistance") {
        return Kind::Distance;
    }
    return Kind::Point;
}

const char* expected(Kind kind) {
    switch (kind) {
        case Kind::Point:
            return "expected a point [x, y] in pixels";
        case Kind::Count:
            return "expected a whole number of at least 1";
        case Kind::Distance:
            return "expected a distance in pixels, not negative";
    }
    return "";
}

}  // namespace

ScriptedInput::ScriptedInput(Vec2 screenSize) {
    setScreenSize(screenSize);
}

// Must agree with the frame numbers gatherFrame tests. A touchDrag of 5 steps takes 7 frames: down
// at 0, moves at 1 to 5, up at 6. The sum is done in 64 bits because count may be the largest int,
// where adding 2 would overflow.
int64_t ScriptedInput::Step::frames() const {
    switch (op) {
        case Op::MoveTo:
        case Op::Wait:
            return count;
        case Op::TouchDrag:
        case Op::Pinch:
            return int64_t{count} + 2;
        default:
            return 1;
    }
}

ScriptedInput& ScriptedInput::queue(const Step& step) {
    steps_.push_back(step);
    return *this;
}

ScriptedInput& ScriptedInput::press(Vec2 at) {
    assert(!pressedAtEnd_);
    // Describes the end of the queue, not the pointer now, so press, release and press again can
    // be queued before a single frame has played.
    pressedAtEnd_ = true;
    return queue({.op = Op::Press, .a = at});
}

ScriptedInput& ScriptedInput::moveTo(Vec2 to, int steps) {
    assert(steps >= 1);
    // Only the target is stored; the start depends on where earlier steps leave the pointer, so it
    // is read when the step begins. With asserts compiled out, a count below 1 still plays as one
    // frame.
    return queue({.op = Op::MoveTo, .b = to, .count = std::max(1, steps)});
}

ScriptedInput& ScriptedInput::release() {
    assert(pressedAtEnd_);
    pressedAtEnd_ = false;
    return queue({.op = Op::Release});
}

ScriptedInput& ScriptedInput::tap(Vec2 at) {
    assert(!pressedAtEnd_);
    return queue({.op = Op::Tap, .a = at});
}

ScriptedInput& ScriptedInput::wait(int frames) {
    assert(frames >= 1);
    return queue({.op = Op::Wait, .count = std::max(1, frames)});
}

ScriptedInput& ScriptedInput::touchDrag(Vec2 from, Vec2 to, int steps) {
    assert(!pressedAtEnd_ && steps >= 1);
    return queue({.op = Op::TouchDrag, .a = from, .b = to, .count = std::max(1, steps)});
}

ScriptedInput& ScriptedInput::pinch(Vec2 centre, float fromDistance, float toDistance, int steps) {
    assert(!pressedAtEnd_ && steps >= 1 && fromDistance >= 0 && toDistance >= 0);
    return queue({.op = Op::Pinch,
                  .a = centre,
                  .fromDistance = fromDistance,
                  .toDistance = toDistance,
                  .count = std::max(1, steps)});
}

ScriptedInput& ScriptedInput::back() {
    return queue({.op = Op::Back});
}

ScriptedInput& ScriptedInput::wheel(Vec2 at, float notches) {
    // The notches travel in fromDistance, which gatherFrame reads back for this op.
    return queue({.op = Op::Wheel, .a = at, .fromDistance = notches});
}

void ScriptedInput::gatherFrame() {
    if (steps_.empty()) {
        return;
    }
    const Step& s = steps_.front();
    const int64_t k = frameInStep_;
    const FingerKey first{0, kFirstFinger};
    const FingerKey second{0, kSecondFinger};
    switch (s.op) {
        case Op::Press:
            mousePress(s.a);
            break;
        case Op::Release:
            mouseRelease(currentPointer());
            break;
        case Op::Tap:
            mousePress(s.a);
            mouseRelease(s.a);
            break;
        case Op::MoveTo:
            // The start is fixed on the first frame. Reading the pointer again each frame would
            // measure the remaining way from a moving start, and the steps would no longer be
            // even.
            if (k == 0) {
                moveFrom_ = currentPointer();
            }
            mouseMove(along(moveFrom_, s.b, k + 1, s.count));
            break;
        case Op::Wait:
            break;
        case Op::Back:
            backPress();
            break;
        case Op::Wheel:
            mouseMove(s.a);
            wheelTurn(s.fromDistance);
            break;
        case Op::TouchDrag:
            if (k == 0) {
                fingerDown(first, s.a);
            } else if (k <= s.count) {
                fingerMove(first, along(s.a, s.b, k, s.count));
            } else {
                fingerUp(first, s.b);
            }
            break;
        case Op::Pinch: {
            // Going from 100 to 300 apart in 8 steps, frame 4 gives 200, so the fingers are 100 to
            // each side of the centre. From frame 8 on it is exactly toDistance, so the lift in
            // frame 9 happens where the last move ended.
            const float d = k >= s.count ? s.toDistance
                                         : s.fromDistance + (s.toDistance - s.fromDistance) *
                                                                (static_cast<float>(k) / s.count);
            const Vec2 half{d / 2, 0};
            if (k == 0) {
                fingerDown(first, s.a - half);
                fingerDown(second, s.a + half);
            } else if (k <= s.count) {
                fingerMove(first, s.a - half);
                fingerMove(second, s.a + half);
            } else {
                fingerUp(first, s.a - half);
                fingerUp(second, s.a + half);
            }
            break;
        }
    }
    // s refers to the front of the queue, so its length must be read before the pop. The next step
    // starts with the next call, so two steps do not share a frame.
    if (++frameInStep_ >= s.frames()) {
        steps_.pop_front();
        frameInStep_ = 0;
    }
}

Status ScriptedInput::appendJson(std::string_view text, const std::string& label) {
    auto read = parseJson(text, label);
    if (!read) {
        return read.error();
    }
    const json& doc = *read;

    if (!doc.is_object()) {
        return dataError(label, "", "expected an object with \"timeline\", an array of steps");
    }
    if (auto unknown = unknownKey(doc, {"screen", "timeline"})) {
        return dataError(label, unknown->pointer(""), unknown->problem);
    }
    // Kept aside until the whole timeline has passed, so a refused one does not change the screen
    // size.
    std::optional<Vec2> screen;
    if (auto it = doc.find("screen"); it != doc.end()) {
        Vec2 size;
        if (!readVec2(*it, size) || size.x <= 0 || size.y <= 0) {
            return dataError(label, "/screen",
                             "expected a size [width, height] in pixels, above 0");
        }
        screen = size;
    }
    auto timeline = doc.find("timeline");
    if (timeline == doc.end() || !timeline->is_array()) {
        return dataError(label, timeline == doc.end() ? "" : "/timeline",
                         "expected \"timeline\", an array of steps");
    }

    struct OpKeys {
        const char* name;
        Op op;
        std::vector<std::string_view> required;
        std::vector<std::string_view> optional;
    };
    // A new op needs a row here, a case in gatherFrame, its length in frames() if that is not 1,
    // and a look at the pressed rule below.
    static const std::vector<OpKeys> ops = {
        {"press", Op::Press, {"at"}, {}},
        {"moveTo", Op::MoveTo, {"to"}, {"steps"}},
        {"release", Op::Release, {}, {}},
        {"tap", Op::Tap, {"at"}, {}},
        {"wait", Op::Wait, {"frames"}, {}},
        {"touchDrag", Op::TouchDrag, {"from", "to"}, {"steps"}},
        {"pinch", Op::Pinch, {"centre", "fromDistance", "toDistance"}, {"steps"}},
        {"back", Op::Back, {}, {}},
    };
    auto list = [](const std::vector<std::string_view>& names) {
        std::string out;
        for (std::string_view n : names) {
            out += (out.empty() ? "" : ", ") + std::string(n);
        }
        return out;
    };

    std::vector<Step> parsed;
    // Starts from the state the queue will end in, so a timeline may release a press that was
    // queued before it.
    bool pressed = pressedAtEnd_;
    for (size_t i = 0; i < timeline->size(); ++i) {
        const json& j = (*timeline)[i];
        // The place in the form of a JSON pointer; the third step is "/timeline/2".
        const std::string at = "/timeline/" + std::to_string(i);
        if (!j.is_object()) {
            return dataError(label, at, "expected a step object with \"op\"");
        }
        auto opIt = j.find("op");
        if (opIt == j.end() || !opIt->is_string()) {
            return dataError(label, opIt == j.end() ? at : at + "/op",
                             "expected \"op\", the name of a step");
        }
        const std::string name = opIt->get<std::string>();
        auto info =
            std::find_if(ops.begin(), ops.end(), [&](const OpKeys& o) { return name == o.name; });
        if (info == ops.end()) {
            std::vector<std::string_view> names;
            for (const OpKeys& o : ops) {
                names.push_back(o.name);
            }
            return dataError(label, at + "/op",
                             "unknown op \"" + name + "\" (expected " + list(names) + ")");
        }

        std::vector<std::string_view> keys = info->required;
        keys.insert(keys.end(), info->optional.begin(), info->optional.end());
        if (auto unknown = unknownKey(j, keys, name, "op")) {
            return dataError(label, unknown->pointer(at), unknown->problem);
        }
        Step step{.op = info->op};
        // Keys come in sorted order, not the order of the text, and values are checked before
        // missing keys are looked for; this decides which of several mistakes is reported.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "op") {
                continue;
            }
            const std::string place = at + "/" + escapeJsonKey(key);
            const Kind kind = kindOf(key);
            bool good = false;
            if (kind == Kind::Count) {
                // An absent "steps" leaves count at its default of 1.
                good = readCount(*it, step.count);
            } else if (kind == Kind::Distance) {
                float d = 0;
                good = readFloat(*it, d) && d >= 0;
                (key == "fromDistance" ? step.fromDistance : step.toDistance) = d;
            } else {
                // moveTo's target goes in b, like touchDrag's.
                Vec2& target = key == "to" ? step.b : step.a;
                good = readVec2(*it, target);
            }
            if (!good) {
                return dataError(label, place, expected(kind));
            }
        }
        for (std::string_view key : info->required) {
            if (!j.contains(key)) {
                return dataError(label, at, name + " needs \"" + std::string(key) + "\"");
            }
        }

        // The pointer has one owner at a time: a timeline that would press it twice, or lift it
        // when it is up, is a mistake in the timeline.
        if (step.op == Op::Release) {
            if (!pressed) {
                return dataError(label, at, "release while the pointer is not pressed");
            }
            pressed = false;
        } else if (step.op != Op::MoveTo && step.op != Op::Wait && step.op != Op::Back) {
            if (pressed) {
                return dataError(label, at,
                                 name + " while the pointer is still pressed (release it first)");
            }
            // Of the ops that reach this line only press leaves the pointer down; tap, touchDrag
            // and pinch lift it within their own frames.
            pressed = step.op == Op::Press;
        }
        parsed.push_back(step);
    }

    // Nothing below can refuse the timeline, so changes to the object start here. The size takes
    // effect now, even while earlier steps are still waiting to play.
    if (screen) {
        setScreenSize(*screen);
    }
    // Added behind what is queued, so a step that is partly played keeps its place and its frame
    // count.
    steps_.insert(steps_.end(), parsed.begin(), parsed.end());
    pressedAtEnd_ = pressed;
    return {};
}

Status ScriptedInput::appendFile(const std::filesystem::path& file) {
    auto text = readWholeFile(file, file.string());
    if (!text) {
        return text.error();
    }
    return appendJson(*text, file.string());
}

}  // namespace engine
