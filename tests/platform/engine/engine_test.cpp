// The frame: its order, fixed steps, routines, scene loading and the main-thread queue.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

// One log for everything a test observes, in the order it happened: Ticker writes to it directly,
// a CountingSystem through its out pointer. It outlives a single test, so SetUp clears it.
std::vector<std::string> trace;

// Scene component that logs its updates and offers routines for the tests to start. Routine lines
// carry the label, and those written after a wait also the frame number, so a test can tell who
// ran and when; the update lines carry neither.
class Ticker : public engine::Component {
  public:
    std::string label = "t";
    static void describe(engine::TypeBuilder<Ticker>& t) { t.field("label", &Ticker::label); }

    // Leaves a mark before the timed wait, after it, and after one more frame. The first mark has
    // no frame number because it is written as soon as the routine is started.
    engine::Routine waitThenMark(double seconds) {
        trace.push_back(label + ".routine-begin");
        co_await engine::WaitSeconds{seconds};
        trace.push_back(label + ".routine-after-wait@" + std::to_string(engine().frameCount()));
        co_await engine::NextFrame{};
        trace.push_back(label + ".routine-end@" + std::to_string(engine().frameCount()));
    }
    // Has no end of its own: it runs until it is stopped by name or its component is deactivated
    // or destroyed.
    engine::Routine everyFrame() {
        for (;;) {
            trace.push_back(label + ".tick@" + std::to_string(engine().frameCount()));
            co_await engine::NextFrame{};
        }
    }

    // After a frame, starts a routine on other that waits no time at all.
    engine::Routine kickNextFrame(Ticker* other) {
        // This wait moves the start of the other routine out of the caller and into the pass that
        // resumes routines, which is where the order of components matters.
        co_await engine::NextFrame{};
        other->startRoutine("zero", other->waitThenMark(0));
    }

  protected:
    void onUpdate() override { trace.push_back("update"); }
    void onLateUpdate() override { trace.push_back("late"); }
};

// Logs the points at which the engine calls a system and counts the fixed steps. Tests that only
// need the count still have to set out, because each callback writes through it unchecked.
class CountingSystem : public engine::EngineSystem {
  public:
    std::vector<std::string>* out = nullptr;
    int steps = 0;
    void beginFrame(engine::Engine&) override { out->push_back("begin"); }
    void fixedStep(engine::Engine&, double dt) override {
        EXPECT_DOUBLE_EQ(dt, engine::Engine::kFixedStep);
        ++steps;
        out->push_back("step");
    }
    void render(engine::Engine&) override { out->push_back("render"); }
};

// Gives each test a fresh game on a temporary asset folder with two small scenes. The folder is
// declared before the game because the game is built from its path; members are destroyed in
// reverse, so the folder also outlasts the game.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        trace.clear();
        // The scene files name this component type, so it has to be registered before a test loads
        // One.
        game.registry.add<Ticker>("Ticker");
        assets.write("Scenes/One.json",
                     R"({"objects": [{"name": "One", "components": [{"type": "Ticker"}]}]})");
        assets.write("Scenes/Two.json", R"({"objects": [{"name": "Two"}]})");
    }
    testing_support::TempDir assets;
    TestGame game{assets.path()};
};

}  // namespace

TEST_F(EngineTest, FrameRunsItsStepsInOrder) {
    ASSERT_TRUE(game.loadScene("One"));
    CountingSystem sys;
    sys.out = &trace;
    // The engine is handed the address of a local that dies before the fixture's game does, so the
    // test takes the system out again at its end.
    game.engine().addSystem(&sys);
    game.engine().mainThread().post([] { trace.push_back("queued"); });
    GameObject* one = game.find("One");
    // With no duration the whole move is done the first time tweens advance, so a single frame is
    // enough to see x go from 0 to 1.
    game.engine().tweens().moveBy(one->ref(), {1, 0, 0}, {.duration = 0.0f});
    game.frame();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"begin", "queued", "step", "update", "late", "render"}));
    EXPECT_EQ(one->position().x, 1.0f) << "tweens advance between updates and late updates";
    game.engine().removeSystem(&sys);
}

TEST_F(EngineTest, FixedStepsComeFromAnAccumulatorWithACap) {
    CountingSystem sys;
    std::vector<std::string> sink;
    sys.out = &sink;
    game.engine().addSystem(&sys);
    // Feeding exactly one step of time 600 times shows that rounding in the accumulator neither
    // drops a step nor adds one over a long run.
    for (int i = 0; i < 600; ++i) {
        game.engine().frame(engine::Engine::kFixedStep);
    }
    EXPECT_EQ(sys.steps, 600) << "exactly one step per headless frame";
    sys.steps = 0;
    // Half a step each: the first frame only fills the accumulator to 1/120 s, the second brings
    // it to 1/60 s and releases one step.
    game.engine().frame(1.0 / 120);
    game.engine().frame(1.0 / 120);
    EXPECT_EQ(sys.steps, 1);
    sys.steps = 0;
    game.engine().frame(2.0);
    EXPECT_EQ(sys.steps, engine::Engine::kMaxStepsPerFrame)
        << "a long stall is not caught up in full";
    sys.steps = 0;
    // Unusable frame times must not release a burst of steps. The check allows one step rather
    // than none, since it covers both frames together and whatever time was left from before.
    game.engine().frame(-1);
    game.engine().frame(std::nan(""));
    EXPECT_LE(sys.steps, 1);
    game.engine().removeSystem(&sys);
}

TEST_F(EngineTest, RoutinesWaitFramesAndSecondsAndEndWithTheirComponent) {
    ASSERT_TRUE(game.loadScene("One"));
    // Brings the frame counter to 1, the number the first tick below carries.
    game.frame();  // frame 1
    trace.clear();
    Ticker* t = game.component<Ticker>("One");
    t->startRoutine("wait", t->waitThenMark(0.5));
    t->startRoutine("tick", t->everyFrame());
    EXPECT_EQ(trace, (std::vector<std::string>{"t.routine-begin", "t.tick@1"}))
        << "runs at once up to its first wait";
    trace.clear();
    game.frames(2);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.tick@2"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.tick@3"), 1);
    game.seconds(0.5);
    // Started at t = 1/60; due at 0.5 + 1/60 s, which is frame 31.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "t.routine-after-wait@31"), trace.end());
    // The NextFrame wait after the timed one costs one more frame, 31 + 1 = 32. With that mark the
    // routine's body ends, and its name no longer counts as running, while the endless one goes
    // on.
    game.frame();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "t.routine-end@32"), trace.end());
    EXPECT_FALSE(t->routineRunning("wait"));
    EXPECT_TRUE(t->routineRunning("tick"));
    t->stopRoutine("tick");
    EXPECT_FALSE(t->routineRunning("tick"));

    t->startRoutine("tick", t->everyFrame());
    game.world().destroy(t->gameObject());
    // Taken before any more frames run: destroy() only marks the object, so the coming frame is
    // the last in which its routine can tick.
    const uint64_t next = game.engine().frameCount() + 1;
    trace.clear();
    game.frames(3);
    // It still ticks in the frame that flushes it, then never again.
    std::vector<std::string> ticks;
    // Update lines land in the same log, so only the ticks are picked out for the comparison.
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(ticks),
                 [](const std::string& s) { return s.starts_with("t.tick"); });
    EXPECT_EQ(ticks, (std::vector<std::string>{"t.tick@" + std::to_string(next)}));
}

// Routines resume in component order whatever order they were started in, and a routine started
// during the pass is reached in that pass only on a component that comes later.
TEST_F(EngineTest, RoutinesResumeInComponentOrder) {
    assets.write("Scenes/Three.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Ticker", "label": "a"}]},
      {"name": "B", "components": [{"type": "Ticker", "label": "b"}]},
      {"name": "C", "components": [{"type": "Ticker", "label": "c"}]}]})");
    ASSERT_TRUE(game.loadScene("Three"));
    game.frame();
    Ticker* a = game.component<Ticker>("A");
    Ticker* b = game.component<Ticker>("B");
    Ticker* c = game.component<Ticker>("C");
    c->startRoutine("tick", c->everyFrame());
    a->startRoutine("tick", a->everyFrame());
    // Returns the routine lines logged since the last call and empties the log, so that each check
    // below sees one frame only.
    auto routineLines = [] {
        std::vector<std::string> out;
        for (const std::string& s : trace) {
            if (s != "update" && s != "late") {
                out.push_back(s);
            }
        }
        trace.clear();
        return out;
    };
    // Drops the two ticks logged at frame 1, when the routines were started with c ahead of a.
    routineLines();
    game.frame();  // frame 2
    EXPECT_EQ(routineLines(), (std::vector<std::string>{"a.tick@2", "c.tick@2"}));

    // The kick runs up to its wait now and starts b's routine in frame 3. That routine logs its
    // beginning at once and then waits zero seconds, which still suspends it: the next mark comes
    // only when the pass reaches b, later in the same frame.
    a->startRoutine("kick", a->kickNextFrame(b));
    game.frame();  // frame 3: b comes after a, so its new routine is resumed in the same pass
    EXPECT_EQ(routineLines(), (std::vector<std::string>{"a.tick@3", "b.routine-begin",
                                                        "b.routine-after-wait@3", "c.tick@3"}));
    // In frame 4 the first routine on b ends before the pass gets to c, so the name "zero" is free
    // again when c starts the second one. Its zero-second wait is then over in frame 5.
    c->startRoutine("kick", c->kickNextFrame(b));
    game.frame();  // frame 4: b was passed before c started it; it waits for the next pass
    EXPECT_EQ(routineLines(), (std::vector<std::string>{"a.tick@4", "b.routine-end@4", "c.tick@4",
                                                        "b.routine-begin"}));
    game.frame();
    EXPECT_EQ(routineLines(),
              (std::vector<std::string>{"a.tick@5", "b.routine-after-wait@5", "c.tick@5"}));
}

TEST_F(EngineTest, DeactivationStopsRoutines) {
    ASSERT_TRUE(game.loadScene("One"));
    game.frame();
    Ticker* t = game.component<Ticker>("One");
    t->startRoutine("tick", t->everyFrame());
    t->gameObject().setActive(false);
    // Checked without running a frame: the routine is gone as soon as setActive(false) returns.
    EXPECT_FALSE(t->routineRunning("tick"));
}

TEST_F(EngineTest, SceneLoadClearsTheBroadcasterAndKeepsOnlyKeptObjects) {
    ASSERT_TRUE(game.loadScene("One"));
    GameObject& keeper = game.world().createObject("Keeper");
    // Exempts this object from the removal that a scene load brings; One has no such mark and
    // goes.
    game.world().keepOnLoad(keeper);
    int heard = 0;
    // Registered under the old scene. After the load the event is broadcast again, and both the
    // calls heard and the listeners left must be zero.
    game.engine().events().addListener("ShowInGame", {nullptr, {}, "x", [&] { ++heard; }});
    game.engine().loadScene("Two");
    EXPECT_NE(game.find("One"), nullptr) << "a requested load waits for the end of the frame";
    game.frame();
    EXPECT_EQ(game.engine().sceneName(), "Two");
    EXPECT_EQ(game.find("One"), nullptr);
    EXPECT_NE(game.find("Two"), nullptr);
    EXPECT_NE(game.find("Keeper"), nullptr);
    game.engine().events().broadcast("ShowInGame");
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(game.engine().events().count("ShowInGame"), 0u);
}

TEST_F(EngineTest, AFailedSceneLoadLeavesTheCurrentSceneRunning) {
    ASSERT_TRUE(game.loadScene("One"));
    // Valid JSON, but its component type was never registered, so the load fails on content and
    // not on reading the file.
    assets.write("Scenes/Broken.json",
                 R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    // Three ways to fail: an unknown component type, a file that does not exist, and a name that
    // climbs out with "..". One stays loaded throughout, so each round also shows that the failure
    // before it did no harm.
    for (const char* name : {"Broken", "Missing", "../Scenes/One"}) {
        game.engine().loadScene(name);
        game.frame();
        EXPECT_EQ(game.engine().sceneName(), "One") << name;
        EXPECT_NE(game.find("One"), nullptr) << name;
    }
    auto errors = game.log.texts(engine::LogLevel::Error);
    // Exactly one error for each failed load, in the order of the names above, which lets the
    // messages be matched by index.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Scenes/Broken.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Scenes/Missing.json"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("leaves the resource root"), std::string::npos) << errors[2];
}

TEST_F(EngineTest, PausedFramesOnlyTakeEventsAndRenderAndResumeWithoutABurst) {
    ASSERT_TRUE(game.loadScene("One"));
    CountingSystem sys;
    sys.out = &trace;
    game.engine().addSystem(&sys);
    game.frame();
    Ticker* t = game.component<Ticker>("One");
    t->startRoutine("tick", t->everyFrame());
    GameObject* one = game.find("One");
    // A move of one second is still under way when the pause begins, so it can show both that
    // tweens stop and that they go on afterwards.
    game.engine().tweens().moveBy(one->ref(), {1, 0, 0}, {.duration = 1.0f});
    const double time = game.engine().time();
    const float x = one->position().x;

    game.engine().setPaused(true);
    EXPECT_TRUE(game.engine().paused());
    // Posted while paused, this job stays in the queue: the log of the paused frames must not hold
    // it, and the first frame after the pause must.
    game.engine().mainThread().post([] { trace.push_back("queued"); });
    trace.clear();
    sys.steps = 0;
    // More than five seconds pass in these three frames. Had any of it been saved up, the first
    // frame after the pause would run several steps instead of one.
    for (double dt : {engine::Engine::kFixedStep, 0.1, 5.0}) {
        game.engine().frame(dt);
    }
    EXPECT_EQ(trace,
              (std::vector<std::string>{"begin", "render", "begin", "render", "begin", "render"}));
    EXPECT_EQ(game.engine().time(), time) << "game time stands still";
    EXPECT_EQ(game.engine().deltaTime(), 0.0);
    EXPECT_EQ(one->position().x, x) << "tweens wait";

    // The end of the frame still happens: removals and a requested scene load.
    GameObject& doomed = game.world().createObject("Doomed");
    game.world().destroy(doomed);
    game.frame();
    EXPECT_EQ(game.find("Doomed"), nullptr);

    game.engine().setPaused(false);
    trace.clear();
    game.engine().frame(engine::Engine::kFixedStep);
    EXPECT_EQ(sys.steps, 1) << "the paused time is not caught up";
    EXPECT_NE(std::find(trace.begin(), trace.end(), "queued"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "update"), trace.end());
    // Exactly one tick: the routine neither ended with the pause nor makes up for the three frames
    // it missed.
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string& s) { return s.starts_with("t.tick"); }),
              1);
    EXPECT_DOUBLE_EQ(game.engine().time(), time + engine::Engine::kFixedStep);
    EXPECT_GT(one->position().x, x);

    game.engine().setPaused(true);
    // Requested while paused and done after a single frame, with the pause still on.
    game.engine().loadScene("Two");
    game.frame();
    EXPECT_EQ(game.engine().sceneName(), "Two");
    game.engine().removeSystem(&sys);
}

// The game pause stops fixed steps only: the menu over the run keeps updating, its routines
// and tweens move, and resuming catches nothing up.
TEST_F(EngineTest, AGamePauseStopsFixedStepsAndNothingElse) {
    ASSERT_TRUE(game.loadScene("One"));
    CountingSystem sys;
    sys.out = &trace;
    game.engine().addSystem(&sys);
    game.frame();
    GameObject* one = game.find("One");
    game.engine().tweens().moveBy(one->ref(), {1, 0, 0}, {.duration = 1.0f});
    const float x = one->position().x;
    const double time = game.engine().time();

    // Unlike setPaused, this leaves updates, tweens and the clock running, as the checks after the
    // loop show.
    game.engine().setGamePaused(true);
    sys.steps = 0;
    trace.clear();
    for (double dt : {engine::Engine::kFixedStep, 0.1, 5.0}) {
        game.engine().frame(dt);
    }
    EXPECT_EQ(sys.steps, 0) << "no fixed steps while paused";
    EXPECT_NE(std::find(trace.begin(), trace.end(), "update"), trace.end());
    EXPECT_GT(one->position().x, x) << "tweens go on";
    EXPECT_GT(game.engine().time(), time) << "the clock runs for the menu";

    // The 5.1 seconds and more spent in the menu must not reach the accumulator, so one frame of
    // one step's length gives one step.
    game.engine().setGamePaused(false);
    game.engine().frame(engine::Engine::kFixedStep);
    EXPECT_EQ(sys.steps, 1) << "the paused time is not caught up";

    game.engine().setGamePaused(true);
    // Loaded with the game pause still set, to show that the new scene does not start frozen.
    ASSERT_TRUE(game.loadScene("One"));
    EXPECT_FALSE(game.engine().gamePaused()) << "a scene load ends the pause";
    game.engine().removeSystem(&sys);
}

// A slow replay's time scale: whole fixed steps, spread over more frames; the rest of the frame
// keeps its own time.
TEST_F(EngineTest, ATimeScaleSpreadsTheFixedStepsOverMoreFramesUntilASceneLoad) {
    ASSERT_TRUE(game.loadScene("One"));
    CountingSystem sys;
    sys.out = &trace;
    game.engine().addSystem(&sys);
    game.frame();
    game.engine().setTimeScale(0.25);
    EXPECT_EQ(game.engine().timeScale(), 0.25);
    sys.steps = 0;
    const double time = game.engine().time();
    // Each frame adds a quarter of a step to the accumulator, so 8 * 0.25 = 2 steps are released
    // while the clock advances by eight full frames.
    for (int i = 0; i < 8; ++i) {
        game.engine().frame(engine::Engine::kFixedStep);
    }
    EXPECT_EQ(sys.steps, 2) << "one step every four frames";
    EXPECT_NEAR(game.engine().time() - time, 8 * engine::Engine::kFixedStep, 1e-9)
        << "the frames' own time";

    // Pairs of the scale asked for and the one kept. Values are held between 0.01 and 1, so 0 and
    // -1 become 0.01 and 3 becomes 1. NaN has no place in that range and gives normal speed.
    for (auto [asked, kept] : {std::pair{0.0, 0.01}, {3.0, 1.0}, {-1.0, 0.01}, {NAN, 1.0}}) {
        game.engine().setTimeScale(asked);
        EXPECT_EQ(game.engine().timeScale(), kept) << asked;
    }
    game.engine().setTimeScale(0.5);
    ASSERT_TRUE(game.loadScene("One"));
    EXPECT_EQ(game.engine().timeScale(), 1.0) << "a scene load ends the slow motion";
    game.engine().removeSystem(&sys);
}
