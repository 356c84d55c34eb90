// The finish: braking on arrival, the countdown, and the level's completion.

#include "level/finish.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "level/global_vars.h"
#include "level/level.h"
#include "level/vehicle.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

// Notes the frame of each completion broadcast, in order.
class CompletionProbe : public engine::Component {
  public:
    // One entry for each completion broadcast heard, as its name and the engine's frame count when
    // it arrived. Entries pile up over the whole test, so a second completion brings the size from
    // 2 to 4.
    std::vector<std::pair<std::string, uint64_t>> heard;
    static void describe(engine::TypeBuilder<CompletionProbe>&) {}

  protected:
    // Broadcasts sent before this component has started are not recorded, so the tests run a frame
    // after loading and before any arrival.
    void onStart() override {
        for (const char* name : {"HideLevelInterface", "ShowLevelComplete"}) {
            // The lambda copies the pointer, not the text. That holds after the loop because the
            // names are string literals.
            engine().events().addListener(name, engine::listener(*this, name, [this, name] {
                                              heard.emplace_back(name, engine().frameCount());
                                          }));
        }
    }
};

// Level 5 with a vehicle whose parts carry every tag the finish knows, and a finish far away
// (tests call its trigger directly).
const char* kScene = R"({"objects": [
  {"name": "Scripts", "components": [{"type": "GlobalVars", "level": 5}, {"type": "CompletionProbe"}]},
  {"name": "Finish", "position": [50, 0], "components": [
    {"type": "BoxCollider2D", "isTrigger": true}, {"type": "Finish", "timer": 1, "sting": "Sounds/level_complete"}]},
  {"name": "Car", "tag": "Vehicle", "components": [{"type": "Vehicle", "velocity": -200, "torsoRB": "Car/Torso"}],
   "children": [
    {"name": "Torso", "tag": "Vehicle", "components": [
      {"type": "RigidBody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [1, 0.3]},
      {"type": "AudioSource", "clip": "Sounds/engine_loop"},
      {"type": "WheelJoint2D", "connectedBody": "Car/Back", "anchor": [-0.4, -0.3], "maxMotorTorque": 30},
      {"type": "WheelJoint2D", "connectedBody": "Car/Front", "anchor": [0.4, -0.3], "maxMotorTorque": 30}]},
    {"name": "Engine", "tag": "Motor", "components": [{"type": "CircleCollider2D", "radius": 0.1}]},
    {"name": "Plate", "components": [{"type": "CircleCollider2D", "radius": 0.1}]},
    {"name": "Back", "tag": "Wheel", "position": [-0.4, -0.3], "components": [
      {"type": "RigidBody2D", "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.2}]},
    {"name": "Front", "tag": "Wheel", "position": [0.4, -0.3], "components": [
      {"type": "RigidBody2D", "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.2}]}]}
]})";

class FinishTest : public ::testing::Test {
  protected:
    // The probe type is registered before the load because the scene text names it. The frame then
    // lets the components start, and run() turns the wheels so that a later motor speed of 0 can
    // be put down to the finish.
    void SetUp() override {
        game.registry.add<CompletionProbe>("CompletionProbe");
        ASSERT_TRUE(game.load(kScene, "Level5"));
        game.frame();
        // Looked up once and kept, since one test renames "Scripts" and a later lookup by that
        // name would no longer reach the probe.
        probe_ = engine::Ref<CompletionProbe>(game.component<CompletionProbe>("Scripts"));
        vehicle().run();
    }
    Finish& finish() { return *game.component<Finish>("Finish"); }
    Vehicle& vehicle() { return *game.component<Vehicle>("Car"); }
    CompletionProbe& probe() { return *probe_.get(); }
    // The collider of a vehicle part enters the finish's trigger.
    void arrive(const char* part) {
        // The part must be a child of "Car" with a collider on the same object. The handler gets
        // that collider's id directly, so no contact has to happen: the finish stands at x = 50
        // and the car stays near 0.
        auto* c = game.find("Car")->findChild(part)->getComponent<engine::Collider2D>();
        finish().onTriggerEntered(c->id());
    }
    // One wheel still turning is enough for false. The comparison with 0 is exact, so a wheel that
    // merely slows down does not count as braked.
    bool braked() {
        for (const auto& w : vehicle().wheels) {
            if (w->motorSpeed != 0) {
                return false;
            }
        }
        return true;
    }
    // A completion is a pair of broadcasts, so the count is halved. The division rounds down: a
    // lone "HideLevelInterface" counts as no completion.
    size_t completions() { return probe().heard.size() / 2; }

    TestGame game;
    engine::Ref<CompletionProbe> probe_;
};

}  // namespace

TEST_F(FinishTest, AWheelBrakesAtOnceAndCompletesAfterTheTimerHidingControlsFirst) {
    // The brakes and the vehicle reference are checked before another frame runs, so both must be
    // set inside the trigger call itself.
    arrive("Back");
    EXPECT_TRUE(braked());
    EXPECT_EQ(finish().vehicle.get(), &vehicle());
    // The scene's timer is 1 s. The checks sit at 0.95 s and 1.05 s, which leaves room for time
    // advancing in whole frames.
    game.seconds(0.95);
    EXPECT_EQ(completions(), 0u);
    game.seconds(0.1);
    ASSERT_EQ(probe().heard.size(), 2u);
    EXPECT_EQ(probe().heard[0].first, "HideLevelInterface");
    EXPECT_EQ(probe().heard[1].first, "ShowLevelComplete");
    // The 5 is the level set on GlobalVars in the scene. The fallback of -1 would show that the
    // key was not written.
    EXPECT_EQ(game.store.getInt("Levels", -1), 5);
    EXPECT_FALSE(finish().pending());
    // Three more timer lengths pass, so a countdown that started itself again would show up as a
    // second completion.
    game.seconds(3);
    EXPECT_EQ(completions(), 1u) << "once per arrival";
}

TEST_F(FinishTest, TheSecondWheelRestartsTheCountdown) {
    arrive("Back");
    game.seconds(0.5);
    arrive("Front");
    // The first wheel alone would have completed at 1.0 s. The second one moved that to 1.5 s, so
    // nothing has happened at 1.4 s, and the next step to 1.55 s brings a single completion rather
    // than two.
    game.seconds(0.9);  // 1.4 s after the first wheel
    EXPECT_EQ(completions(), 0u);
    game.seconds(0.15);
    EXPECT_EQ(completions(), 1u);
}

TEST_F(FinishTest, BodyPartsBrakeButNeverCompleteAndOtherCollidersAreIgnored) {
    struct Case {
        const char* part;
        bool brakes;
    };
    // "Plate" has no tag and is ignored, while "Torso" (tag Vehicle) and "Engine" (tag Motor) stop
    // the wheels without starting a countdown.
    for (const Case& c : {Case{"Plate", false}, Case{"Torso", true}, Case{"Engine", true}}) {
        SCOPED_TRACE(c.part);
        // The wheels are started again for each part, because the brakes left on by "Torso" would
        // make the "Engine" case pass by itself.
        vehicle().run();
        arrive(c.part);
        EXPECT_EQ(braked(), c.brakes);
        // Twice the timer, so a countdown wrongly started by a body part would have run out by
        // now.
        game.seconds(2);
        EXPECT_EQ(completions(), 0u);
        EXPECT_FALSE(game.store.hasKey("Levels"));
    }
}

TEST_F(FinishTest, CompletionWritesTheLevelOverLowerProgressEveryTime) {
    game.store.seedInt("Levels", 3);
    game.store.seedString("sounds", "True");
    game.store.seedString("music", "True");
    for (int i = 0; i < 2; ++i) {
        // Clearing the list makes front() below the first write of this round. In the second round
        // 5 meets a stored 5 and is still written, ahead of the switches.
        game.store.clearWrites();
        arrive("Front");
        game.seconds(1.1);
        EXPECT_EQ(completions(), size_t(i + 1));
        EXPECT_EQ(game.store.getInt("Levels", -1), 5);
        EXPECT_EQ(game.store.writes().front().key, "Levels");
    }
}

TEST_F(FinishTest, WithoutScriptsTheCompletionIsStillAnnouncedAndTheLossLoggedOnce) {
    // The finish can no longer find the game state under "Scripts". The probe sits on the same
    // object and goes on hearing the broadcasts.
    game.find("Scripts")->setName("Other");
    for (int i = 0; i < 2; ++i) {
        arrive("Front");
        game.seconds(1.1);
    }
    EXPECT_EQ(completions(), 2u);
    const auto errors = game.log.texts(engine::LogLevel::Error);
    // Two completions but one error: the loss is reported the first time and not repeated.
    ASSERT_EQ(errors.size(), 1u) << errors.back();
    EXPECT_NE(errors[0].find("Finish on \"Finish\""), std::string::npos) << errors[0];
}

namespace {

// A playable level 5: the vehicle drives from the spawn point into a finish on flat ground.
const char* kRunway = R"({"objects": [
  {"name": "Scripts", "components": [{"type": "GlobalVars"}, {"type": "Pool"},
    {"type": "Level", "levelNumber": 5, "follow": "Camera"}, {"type": "CompletionProbe"}]},
  {"name": "Camera", "position": [0, 0, -5], "components": [{"type": "ToolkitCamera"},
    {"type": "SmoothFollow", "left": "Left", "right": "Right", "top": "Top", "bottom": "Bottom"}]},
  {"name": "Left", "position": [-20, 0]}, {"name": "Right", "position": [20, 0]},
  {"name": "Top", "position": [0, 10]}, {"name": "Bottom", "position": [0, -10]},
  {"name": "Spawn", "tag": "Respawn", "position": [-8, 0.6, 0]},
  {"name": "Ground", "components": [{"type": "EdgeCollider2D", "points": [[-20, 0], [20, 0]]}]},
  {"name": "Finish", "position": [-3, 1], "components": [
    {"type": "BoxCollider2D", "isTrigger": true, "size": [1, 2]}, {"type": "Finish", "timer": TIMER}]}
]})";

// Fills in the TIMER placeholder, without which the text is not valid JSON. The search is
// case-sensitive, so the "timer" key before it is left alone; runway(2) gives "timer": 2.000000.
std::string runway(float timer) {
    std::string s = kRunway;
    s.replace(s.find("TIMER"), 5, std::to_string(timer));
    return s;
}

}  // namespace

TEST(FinishRunTest, WithTimerZeroTheLevelCompletesInTheFrameTheWheelArrives) {
    TestGame game;
    game.registry.add<CompletionProbe>("CompletionProbe");
    game.store.seedInt("Vehicle", 1);
    ASSERT_TRUE(game.load(runway(0), "Level5"));
    game.frames(2);
    Level& level = *game.component<Level>("Scripts");
    level.startLevel();
    auto& probe = *game.component<CompletionProbe>("Scripts");
    // 0 stands for "not braked yet". Frames have already run by then, so a real frame count cannot
    // be mistaken for it.
    uint64_t brakedAt = 0;
    // The limit of 600 frames turns a vehicle that never arrives into a failure instead of an
    // endless loop.
    for (int i = 0; i < 600 && brakedAt == 0; ++i) {
        game.frame();
        if (level.vehicle()->wheels.front()->motorSpeed == 0) {
            brakedAt = game.engine().frameCount();
        }
    }
    ASSERT_NE(brakedAt, 0u) << "the vehicle never reached the finish";
    ASSERT_EQ(probe.heard.size(), 2u);
    // Entry 1 is "ShowLevelComplete", the later of the pair. Its frame equals the one in which the
    // stopped wheel was seen, so a zero timer adds no frame of delay.
    EXPECT_EQ(probe.heard[1].second, brakedAt);
    EXPECT_EQ(game.store.getInt("Levels", -1), 5);
}

TEST(FinishRunTest, PressingStartDuringTheCountdownStillBringsUpTheCompletePanel) {
    TestGame game;
    game.registry.add<CompletionProbe>("CompletionProbe");
    game.store.seedInt("Vehicle", 1);
    ASSERT_TRUE(game.load(runway(2), "Level5"));
    game.frames(2);
    Level& level = *game.component<Level>("Scripts");
    Finish& finish = *game.component<Finish>("Finish");
    level.startLevel();
    // Waits for the countdown itself rather than for braking, since a body part can brake the
    // vehicle without starting one.
    for (int i = 0; i < 600 && !finish.pending(); ++i) {
        game.frame();
    }
    ASSERT_TRUE(finish.pending());
    level.startLevel();  // back to build mode: a fresh vehicle at the spawn point
    game.frame();
    EXPECT_FALSE(game.component<GlobalVars>("Scripts")->levelStart);
    // Just over the 2 s timer. The countdown belongs to the finish, so it runs out although the
    // vehicle that started it has been replaced.
    game.seconds(2.1);
    EXPECT_EQ(game.component<CompletionProbe>("Scripts")->heard.size(), 2u);
    EXPECT_EQ(game.store.getInt("Levels", -1), 5);
}

// The sting sounds once as a wheel reaches the flag: not again for the second wheel within the
// countdown, not for a body part, and not at all with sound effects off.
TEST_F(FinishTest, TheStingSoundsOnceAsTheFirstWheelArrivesWhenSoundsAreOn) {
    // Counts over the whole record of plays, so the expected numbers are running totals. Filtering
    // by clip keeps other sounds, such as the torso's engine loop, out of the count.
    auto stings = [this] {
        size_t n = 0;
        for (const auto& p : game.audio.plays) {
            n += p.clip == "Sounds/level_complete";
        }
        return n;
    };
    arrive("Engine");
    EXPECT_EQ(stings(), 0u);
    arrive("Back");
    arrive("Front");
    EXPECT_EQ(stings(), 1u);
    // Lets the countdown finish first. Otherwise the silence of the next arrival could come from
    // the rule of one sting per countdown, and the completion's save could write the switch back.
    game.seconds(1.1);
    game.store.setString("sounds", "False");
    arrive("Back");
    EXPECT_EQ(stings(), 1u) << "sound effects are off";
    // The arrival was accepted, so the silence comes from the switch and not from an ignored
    // wheel.
    EXPECT_TRUE(finish().pending());
}
