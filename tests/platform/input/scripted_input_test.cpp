// Gesture timelines: the exact frames they play, their JSON form and how a bad one is refused,
// and the frame state as components see it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/frame_state.h"
#include "platform/input/scripted_input.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using engine::Input;
using engine::InputSystem;
using engine::ScriptedInput;
using engine::Vec2;
using input_testing::capture;
using input_testing::FrameState;
using testing_support::TestGame;

namespace {

// Plays the timeline out and returns every frame it produced.
std::vector<FrameState> playOut(ScriptedInput& input) {
    std::vector<FrameState> frames;
    // done() is asked before each advance, so an empty queue gives no frames at all. The cap of
    // 1000 turns a timeline that never finishes into a failed test instead of a hang; a longer
    // timeline would need a higher cap.
    while (!input.done() && frames.size() < 1000) {
        input.advance();
        frames.push_back(capture(input.input()));
    }
    EXPECT_TRUE(input.done()) << "the timeline never ends";
    return frames;
}

}  // namespace

TEST(ScriptedInputTest, PressMoveReleaseFrameByFrame) {
    ScriptedInput input;
    EXPECT_TRUE(input.done());
    // One frame each for press and release, four for the move, two for the wait and one for the
    // tap make nine. The move starts at the press position and covers a quarter of the way per
    // frame: x grows by 25 and y falls by 12.5, so its first frame is at (125, 87.5), not still at
    // (100, 100). The tap puts down and up into one frame, which is why held stays false there.
    input.press({100, 100}).moveTo({200, 50}, 4).release().wait(2).tap({7, 8});
    EXPECT_FALSE(input.done());
    EXPECT_EQ(playOut(input), (std::vector<FrameState>{
                                  {.down = true, .held = true, .pointer = {100, 100}},
                                  {.held = true, .pointer = {125, 87.5f}},
                                  {.held = true, .pointer = {150, 75}},
                                  {.held = true, .pointer = {175, 62.5f}},
                                  {.held = true, .pointer = {200, 50}},
                                  {.up = true, .pointer = {200, 50}},
                                  {.pointer = {200, 50}},
                                  {.pointer = {200, 50}},
                                  {.down = true, .up = true, .pointer = {7, 8}},
                              }));
    // Played out: the frames after are quiet, and more steps can still be queued.
    input.advance();
    // The down and up flags of the tap last one frame, while the pointer position stays until
    // something moves it.
    EXPECT_EQ(capture(input.input()), (FrameState{.pointer = {7, 8}}));
    // Without a step count the move takes a single frame and lands on its target. Nothing is
    // pressed, so the pointer moves without held.
    input.moveTo({0, 0});
    EXPECT_EQ(playOut(input), (std::vector<FrameState>{{.pointer = {0, 0}}}));
    EXPECT_EQ(input.input().screenSize(), (Vec2{1280, 720}));
}

TEST(ScriptedInputTest, PinchSpreadsTwoTouchesEvenlyAroundTheCentre) {
    ScriptedInput input;
    // The distance grows by (300 - 100) / 4 = 50 per step and each finger takes half of that. The
    // left finger goes through x 590, 565, 540, 515 and 490, the right one through 690, 715, 740,
    // 765 and 790.
    input.pinch({640, 360}, 100, 300, 4);
    std::vector<FrameState> frames = playOut(input);
    // An ASSERT, because the code below indexes frames 0 to 5 and must not run on a shorter list.
    ASSERT_EQ(frames.size(), 6u);  // land, four steps, lift

    const float expected[] = {100, 150, 200, 250, 300};
    for (size_t f = 0; f < 5; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        ASSERT_EQ(frames[f].touches.size(), 2u);
        // The pair holds copies of both touches, and binding it to a const reference keeps it
        // alive for the rest of the loop body.
        const auto& [left, right] = std::pair(frames[f].touches[0], frames[f].touches[1]);
        EXPECT_FLOAT_EQ((right.position - left.position).length(), expected[f]);
        EXPECT_EQ(left.position.y, 360);
        EXPECT_FLOAT_EQ((left.position.x + right.position.x) / 2, 640);
        // The two deltas point in opposite directions, -25 and 25, so their difference is the 50
        // by which the distance grew. In the landing frame nothing has moved yet.
        EXPECT_FLOAT_EQ(right.delta.x - left.delta.x, f == 0 ? 0 : 50);
        EXPECT_EQ(left.id, 0);
        EXPECT_EQ(right.id, 1);
        // The first finger is the pointer, as on a touch screen.
        EXPECT_EQ(frames[f].down, f == 0);
        EXPECT_TRUE(frames[f].held);
        EXPECT_EQ(frames[f].pointer, left.position);
    }
    // The lift frame no longer lists the touches. The pointer stays where the left finger ended,
    // at 640 - 300 / 2 = 490.
    EXPECT_EQ(frames[5], (FrameState{.up = true, .pointer = {490, 360}}));

    // A closing pinch works the same way down to zero.
    input.pinch({100, 100}, 40, 0, 2);
    frames = playOut(input);
    ASSERT_EQ(frames.size(), 4u);
    // Frame 0 is the landing and frame 2 the last step, where the distance has gone from 40 over
    // 20 to 0. The right finger went through x 120, 110 and 100, hence its delta of -10.
    EXPECT_EQ(frames[2].touches[0].position, frames[2].touches[1].position);
    EXPECT_EQ(frames[2].touches[1].delta, (Vec2{-10, 0}));
}

TEST(ScriptedInputTest, TouchDragLandsMovesAndLifts) {
    ScriptedInput input;
    // Two steps over (-100, 40) give (-50, 20) per frame. With the landing and the lift that makes
    // four frames, and each delta counts from the frame before, not from the start of the drag.
    input.touchDrag({600, 300}, {500, 340}, 2);
    EXPECT_EQ(playOut(input),
              (std::vector<FrameState>{
                  {.down = true,
                   .held = true,
                   .pointer = {600, 300},
                   .touches = {{0, {600, 300}, {0, 0}}}},
                  {.held = true, .pointer = {550, 320}, .touches = {{0, {550, 320}, {-50, 20}}}},
                  {.held = true, .pointer = {500, 340}, .touches = {{0, {500, 340}, {-50, 20}}}},
                  {.up = true, .pointer = {500, 340}},
              }));
    // The mouse carries on from where the finger left the pointer.
    input.press({0, 0}).moveTo({100, 0}, 2).release();
    // Frame 0 is the press, so frame 1 is the first of two steps from x 0 to 100. It would show
    // another value if the move still started from the end of the finger's drag at (500, 340).
    EXPECT_EQ(playOut(input)[1].pointer, (Vec2{50, 0}));
    input.moveTo({200, 0}, 2);
    // With no press in between, the move starts where the last one ended: halfway from x 100 to
    // 200 is 150.
    EXPECT_EQ(playOut(input)[0].pointer, (Vec2{150, 0}));
}

TEST(ScriptedInputTest, JsonTimelinePlaysLikeTheBuilder) {
    // The size given here is replaced by "screen" in the timeline, which the last check of this
    // test confirms.
    ScriptedInput fromJson({1280, 720});
    ASSERT_TRUE(fromJson.appendJson(R"({"screen": [800, 480], "timeline": [
        {"op": "press", "at": [100, 200]},
        {"op": "back"},
        {"op": "moveTo", "to": [300, 200], "steps": 3},
        {"op": "release"},
        {"op": "tap", "at": [50, 50]},
        {"op": "wait", "frames": 2},
        {"op": "moveTo", "to": [10, 10]},
        {"op": "touchDrag", "from": [600, 300], "to": [500, 300], "steps": 2},
        {"op": "pinch", "centre": [400, 240], "fromDistance": 100, "toDistance": 50.5, "steps": 3}
    ]})",
                                    "inline"));
    // Built with the size the JSON asks for. The steps below match the timeline one by one,
    // including a moveTo that leaves out its step count in both forms.
    ScriptedInput built({800, 480});
    built.press({100, 200})
        .back()
        .moveTo({300, 200}, 3)
        .release()
        .tap({50, 50})
        .wait(2)
        .moveTo({10, 10})
        .touchDrag({600, 300}, {500, 300}, 2)
        .pinch({400, 240}, 100, 50.5f, 3);
    std::vector<FrameState> expected = playOut(built);
    // One term per step, in queue order. The drag takes its 2 steps plus a landing and a lift, the
    // pinch its 3 steps plus the same two. Checking the count keeps the comparison below from
    // passing on two equally short timelines.
    EXPECT_EQ(expected.size(), 1u + 1 + 3 + 1 + 1 + 2 + 1 + 4 + 5);
    // The back key leaves the held pointer alone.
    EXPECT_EQ(expected[1], (FrameState{.held = true, .pointer = {100, 200}, .back = true}));
    EXPECT_FALSE(expected[2].back);
    EXPECT_EQ(playOut(fromJson), expected);
    EXPECT_EQ(fromJson.input().screenSize(), (Vec2{800, 480}));
}

// Every bad timeline is refused whole, with the place named, and leaves nothing queued.
TEST(ScriptedInputTest, MalformedJsonTimelinesAreRefusedWithThePlace) {
    // The message is searched for inside the error text, so a row may give only the part that
    // matters to it.
    struct Case {
        const char* text;
        const char* message;
    };
    // Syntax errors name line and column; errors in well-formed JSON name the spot as a JSON
    // Pointer with indexes from 0. In the first row column 19 is the closing quote of "at", the
    // token that stands where a comma should. 1e39 is valid JSON but too large for a float.
    // 10000000000 does not fit in 32 bits, and 18446744073709551615 is the largest unsigned 64-bit
    // value, which would turn into -1 if cast to a signed one. In the last row the pointer writes
    // "/" as ~1 and "~" as ~0.
    const Case cases[] = {
        {"{\"timeline\": [\n  {\"op\": \"tap\" \"at\": [1, 2]}]}",
         "t.json:2:19: malformed JSON: syntax error"},
        {"", "t.json:1:1: malformed JSON"},
        {"[]", "t.json: (top level): expected an object with \"timeline\""},
        {"{}", "t.json: (top level): expected \"timeline\", an array of steps"},
        {R"({"timeline": {}})", "t.json: /timeline: expected \"timeline\", an array"},
        {R"({"timeline": [], "speed": 2})", "t.json: /speed: unknown key \"speed\""},
        {R"({"screen": [0, 720], "timeline": []})", "t.json: /screen: expected a size"},
        {R"({"screen": [1280], "timeline": []})", "t.json: /screen: expected a size"},
        {R"({"timeline": [{"op": "wait", "frames": 1}, 3]})",
         "t.json: /timeline/1: expected a step object with \"op\""},
        {R"({"timeline": [{"at": [1, 2]}]})", "t.json: /timeline/0: expected \"op\""},
        {R"({"timeline": [{"op": 4}]})", "t.json: /timeline/0/op: expected \"op\""},
        {R"({"timeline": [{"op": "wait", "frames": 1}, {"op": "pinchh"}]})",
         "t.json: /timeline/1/op: unknown op \"pinchh\" (expected press, moveTo, release, tap, "
         "wait, touchDrag, pinch, back)"},
        {R"({"timeline": [{"op": "back", "frames": 2}]})",
         "t.json: /timeline/0/frames: unknown key \"frames\" for back (it takes none)"},
        {R"({"timeline": [{"op": "press", "at": [1, 2], "steps": 3}]})",
         "t.json: /timeline/0/steps: unknown key \"steps\" for press (expected at)"},
        {R"({"timeline": [{"op": "press", "at": [1, 2]}, {"op": "release", "at": [1, 2]}]})",
         "t.json: /timeline/1/at: unknown key \"at\" for release (it takes none)"},
        {R"({"timeline": [{"op": "touchDrag", "from": [1, 2]}]})",
         "t.json: /timeline/0: touchDrag needs \"to\""},
        {R"({"timeline": [{"op": "press", "at": [1, "2"]}]})",
         "t.json: /timeline/0/at: expected a point [x, y] in pixels"},
        {R"({"timeline": [{"op": "tap", "at": [1, 2, 3]}]})", "/timeline/0/at: expected a point"},
        {R"({"timeline": [{"op": "tap", "at": [1e39, 2]}]})", "/timeline/0/at: expected a point"},
        {R"({"timeline": [{"op": "moveTo", "to": [1, 2], "steps": 0}]})",
         "t.json: /timeline/0/steps: expected a whole number of at least 1"},
        {R"({"timeline": [{"op": "wait", "frames": 1.5}]})",
         "/timeline/0/frames: expected a whole"},
        {R"({"timeline": [{"op": "wait", "frames": -1}]})", "/timeline/0/frames: expected a whole"},
        {R"({"timeline": [{"op": "wait", "frames": 10000000000}]})",
         "/timeline/0/frames: expected a whole"},
        {R"({"timeline": [{"op": "wait", "frames": 18446744073709551615}]})",
         "/timeline/0/frames: expected a whole"},
        {R"({"timeline": [{"op": "pinch", "centre": [1, 2], "fromDistance": -1, "toDistance": 5}]})",
         "t.json: /timeline/0/fromDistance: expected a distance in pixels, not negative"},
        {R"({"screen": [640, 480], "timeline": [{"op": "release"}]})",
         "t.json: /timeline/0: release while the pointer is not pressed"},
        {R"({"timeline": [{"op": "press", "at": [1, 2]}, {"op": "moveTo", "to": [3, 4]},
                          {"op": "press", "at": [1, 2]}]})",
         "t.json: /timeline/2: press while the pointer is still pressed (release it first)"},
        {R"({"timeline": [{"op": "press", "at": [1, 2]}, {"op": "pinch", "centre": [1, 2],
                          "fromDistance": 1, "toDistance": 5}]})",
         "t.json: /timeline/1: pinch while the pointer is still pressed"},
        {R"({"timeline": [{"op": "wait", "frames": 1}, {"op": "tap", "at": [1, 2], "a/b~": 1}]})",
         "t.json: /timeline/1/a~1b~0: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedInput input;
        engine::Status s = input.appendJson(c.text, "t.json");
        // The error is read on the next line, so a timeline that was wrongly accepted has to end
        // the test here.
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().message.find(c.message), std::string::npos) << s.error().message;
        EXPECT_TRUE(input.done());
        // One frame is played before the size is read, so a size change that only takes effect
        // with a frame would show as well. It matters for the row that has a valid "screen" of
        // [640, 480] but a bad step: the default size must survive.
        input.advance();
        EXPECT_EQ(input.input().screenSize(), (Vec2{1280, 720}));
    }
}

TEST(ScriptedInputTest, TimelinesAppendAndKnowWhetherThePointerIsPressed) {
    ScriptedInput input;
    input.press({10, 10});
    // The press is still queued and has not been played, yet the release is accepted. Whether the
    // pointer is pressed is therefore judged by the steps queued so far, across calls, and not by
    // the current frame.
    ASSERT_TRUE(input.appendJson(R"({"timeline": [{"op": "release"}]})", "second"));
    // Refused whole: the valid first step does not stay queued either.
    engine::Status s = input.appendJson(
        R"({"timeline": [{"op": "press", "at": [1, 1]}, {"op": "wait"}]})", "third");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, "third: /timeline/1: wait needs \"frames\"");
    // Only the press and the release from the first two calls play. A leftover press from the
    // refused timeline would add a third frame at (1, 1).
    EXPECT_EQ(playOut(input), (std::vector<FrameState>{
                                  {.down = true, .held = true, .pointer = {10, 10}},
                                  {.up = true, .pointer = {10, 10}},
                              }));
}

TEST(ScriptedInputTest, TimelineFilesAreNamedInErrors) {
    testing_support::TempDir dir;
    const auto good = dir.write("good.json", R"({"timeline": [{"op": "tap", "at": [3, 4]}]})");
    // The faulty step is on the third line of the file, but the JSON parses, so the message gives
    // a pointer and no line number.
    const auto bad = dir.write("Gestures/bad.json", "{\"timeline\": [\n\n  {\"op\": \"tap\"}\n]}");
    ScriptedInput input;
    ASSERT_TRUE(input.appendFile(good));
    engine::Status s = input.appendFile(bad);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, bad.string() + ": /timeline/0: tap needs \"at\"");

    dir.write("broken.json", "{\"timeline\": [\n  {\"op\": \"tap\", \"at\": [3, 4]},\n]}");
    s = input.appendFile(dir.path() / "broken.json");
    ASSERT_FALSE(s);
    EXPECT_NE(
        s.error().message.find((dir.path() / "broken.json").string() + ":3:1: malformed JSON"),
        std::string::npos)
        << s.error().message;

    s = input.appendFile(dir.path() / "missing.json");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, (dir.path() / "missing.json").string() + ": cannot be read");
    // The one frame is the tap from good.json, which was queued first; the three failed files
    // neither added to it nor removed it.
    EXPECT_EQ(playOut(input).size(), 1u);
}

namespace {

// Reads the input the way game code does, from its per-frame update.
class PointerProbe : public engine::Component {
  public:
    // Gains one entry per update, so its length also shows how many updates ran.
    std::vector<FrameState> seen;

  protected:
    void onUpdate() override { seen.push_back(capture(engine().system<InputSystem>()->input())); }
};

}  // namespace

TEST(InputSystemTest, ComponentsSeeTheFrameStateSetInBeginFrame) {
    ScriptedInput input;  // outlives the engine that holds it
    TestGame game;
    game.engine().addSystem(&input);
    // The system is registered as a ScriptedInput but looked up by its base type. PointerProbe
    // uses the result of this lookup without a null check, so the test stops here if it fails.
    ASSERT_EQ(game.engine().system<InputSystem>(), &input);
    PointerProbe& probe = game.world().createObject("Probe").addComponent<PointerProbe>();

    input.tap({5, 6}).touchDrag({10, 10}, {20, 10}, 1);
    // The tap takes one frame and the drag three: landing, one step, lift. The fifth frame is a
    // quiet one after the queue has run out. The first update must already see the tap, so the
    // input has to advance before the components update.
    game.frames(5);
    EXPECT_EQ(
        probe.seen,
        (std::vector<FrameState>{
            {.down = true, .up = true, .pointer = {5, 6}},
            {.down = true, .held = true, .pointer = {10, 10}, .touches = {{0, {10, 10}, {0, 0}}}},
            {.held = true, .pointer = {20, 10}, .touches = {{0, {20, 10}, {10, 0}}}},
            {.up = true, .pointer = {20, 10}},
            {.pointer = {20, 10}},
        }));
    EXPECT_TRUE(input.done());
}
