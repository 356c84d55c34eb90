#pragma once
// Draws elements the way the building editor does and switches runs the way
// the level does, on a small level scene with big pivots, for the element,
// joint and pool tests.

#include <cmath>
#include <string>
#include <vector>

#include "constructions/construction.h"
#include "constructions/pool.h"
#include "level/global_vars.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "support/test_game.h"

namespace testing_support {

// A level with the "Scripts" object, a toolkit camera of pixel scale 100, ground on
// both sides of a gap, and big pivots at the given points.
std::string levelScene(const std::vector<engine::Vec2>& bigPivots, float bigPivotBreakForce = 1000);

// A kind table of the four rows the game names, as the shipped file writes them, followed by
// extra (", {…}" rows of a test's own kinds).
std::string kindTableWith(const std::string& extra);

class BridgeKit {
  public:
    explicit BridgeKit(TestGame& game) : game_(game) {}

    GlobalVars& vars() { return *game_.component<GlobalVars>("Scripts"); }
    Pool& pool() { return *game_.component<Pool>("Scripts"); }

    // Instantiates an element of kind at from, turns and stretches it to to, and — unless it
    // is a duplicate or of zero length — builds it and adds it to the pool. Returns it or null.
    Construction* draw(const std::string& kind, engine::Vec2 from, engine::Vec2 to);
    // An element drawn but not yet built (for shape tests).
    Construction* stretch(const std::string& kind, engine::Vec2 from, engine::Vec2 to);
    // Switches to run mode or back, as the level's start button does.
    void startRun();
    void endRun();
    // Every placed element's Construction in key order.
    std::vector<Construction*> placed();

  private:
    TestGame& game_;
};

}  // namespace testing_support
