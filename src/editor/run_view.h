#pragma once
// What the player sees of a run beyond the bridge itself: each element tinted by the load on
// its joints (blue pulling apart, orange pushing together, stronger the nearer it is to
// breaking) with a legend, the breaks (a crack, sparks, a flash, a short camera shake), the
// first joint to break marked by a ring until the run stops, a splash when the vehicle falls
// into the water, the place of a failed run marked (where the vehicle fell, or the vehicle on
// its roof, stuck or out of time), and a slow-motion replay of a finished run that starts
// framed on the vehicle. The tint shows the load of the moment, fading over kStressFade as it
// eases rather than holding a peak. It reads the run; it never changes one.

#include <cstdint>
#include <string>
#include <vector>

#include "constructions/report_once.h"
#include "editor/design.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

class GlobalVars;
class Level;
class Pool;
class TouchActions;

// The tint of a load: share (0 unloaded, 1 breaking) and its sign along the element (above 0
// tension). Blue and orange stay apart for every common colour-blindness; white below
// kStressFloor, where nothing is worth showing.
struct StressTint {
    engine::Color color;
    bool visible = false;
};
StressTint stressTint(float share, float axial);

class RunView : public engine::Component {
  public:
    static constexpr float kStressFloor = 0.05f;
    static constexpr float kReplaySpeed = 0.25f;
    // Seconds of game time in which a shown load that has eased, or held still, falls to 1/e
    // of itself. A load that changes by no more than kSteadyShare in a step holds still: its
    // part of the bridge has come to rest and the physics has stopped solving it, so what it
    // reads is the load of the moment it stopped (often the vehicle's, just gone).
    static constexpr float kStressFade = 0.25f;
    static constexpr float kSteadyShare = 1e-6f;
    // The store key of the stress view's switch ("True"/"False").
    static constexpr const char* kStressKey = "StressView";

    engine::ObjectRef legend;         // shown while a run lasts and the view is on
    engine::ObjectRef replayButton;   // the controls' "Replay slow", shown once a run has ended
    engine::ObjectRef completePanel;  // the level-complete panel, put away for a replay
    engine::ObjectRef stressOffIcon;  // on the stress button while the view is off

    // The stress button: shows or hides the tint and the legend (kept in the store).
    void toggleStress();
    // Plays the last run again from the start at kReplaySpeed; stopping the run (the start
    // button) ends it.
    void replaySlow();
    // The panel's "Replay slow": puts the level-complete panel away and the controls back first.
    void replaySlowFromPanel();

    bool stressShown() const { return shown_; }
    bool replaying() const { return replaying_; }
    // Where the first joint of this run broke and the element it held ("Rail 2"); nothing
    // before a break.
    bool hasFirstBreak() const { return firstBreakSeen_; }
    engine::Vec2 firstBreakPoint() const { return firstPoint_; }
    const std::string& firstBreakElement() const { return firstElement_; }
    // Where the mark of a failed run stands now; nothing before a verdict.
    bool hasFailureMark() const { return static_cast<bool>(failureMark_); }
    engine::Vec2 failureMarkPoint() const { return failureAt_; }

    static void describe(engine::TypeBuilder<RunView>& t);

  protected:
    void onStart() override;
    void onUpdate() override;
    void onDestroyed() override;

  private:
    struct Mark {
        engine::ObjectRef element;
        engine::ObjectRef line;  // our overlay line, or the rope's own line
        bool ownLine = true;
        engine::Color ropeColor;  // a rope line's colour as drawn
        float share = 0;          // the load shown: the present one, or a fading earlier one
        float axial = 0;
        float reading = 0;  // the load as the last step read it
    };
    struct Particle {
        engine::ObjectRef object;
        engine::Vec2 velocity;
        float life = 0, age = 0;
        bool flash = false;
    };

    void runStarted();
    void runStopped();
    void showLoads();
    void markFailure();
    void clearFailureMark();
    void hideLoads();
    void takeBreaks();
    void burst(engine::Vec2 at, int count, engine::Color color, float speed);
    void addFlash(engine::Vec2 at);
    void watchSplash();
    void ageParticles(float dt);
    bool runEnded() const;
    Mark& markFor(engine::GameObject& element);
    void ring(engine::Vec2 at);
    void clearRing();
    void playSound(const char* clip, engine::Vec2 at);
    void error(const std::string& problem) { report_.error(*this, "RunView", problem); }

    engine::Ref<GlobalVars> vars_;
    engine::Ref<Level> level_;
    engine::Ref<Pool> pool_;
    engine::Ref<TouchActions> editor_;
    engine::ObjectRef marks_;  // the parent of every line, ring and particle we add
    engine::ObjectRef ring_;
    engine::ObjectRef failureMark_;
    engine::Vec2 failureAt_;
    std::vector<Mark> lines_;
    uint64_t lastStep_ = 0;  // the physics step the loads were last read at
    std::vector<Particle> particles_;
    bool shown_ = true;
    bool hadRun_ = false;
    bool replaying_ = false;
    bool splashed_ = false;
    size_t breaksSeen_ = 0;
    bool firstBreakSeen_ = false;
    engine::Vec2 firstPoint_;
    std::string firstElement_;
    engine::ObjectRef firstElementRef_;
    // The bridge of the last run: "Replay slow" is offered in build mode only while the bridge
    // is still that one, or it would not be the same run.
    std::vector<DesignStroke> lastBridge_;
    float flashLeft_ = 0;  // the first broken element blinks this long
    ReportOnce report_;
};
