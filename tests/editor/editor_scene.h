#pragma once
// A small level for the building editor's tests: "Scripts" with the game state, the pool
// and the level's allowances; the level camera (pixel scale 100, 1280×720, at (0, 0, −10)) with
// the editor; a "GameMenu" camera with one control on the layer "GUI"; four bound markers;
// the editor's hint labels; big pivots. Gestures are played by a ScriptedInput that can also put
// extra fingers down.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "constructions/construction.h"
#include "constructions/pool.h"
#include "editor/editor_feedback.h"
#include "editor/touch_actions.h"
#include "level/global_vars.h"
#include "level/level.h"
#include "platform/input/scripted_input.h"
#include "support/test_game.h"

namespace editor_testing {

// A timeline that can also land, move and lift fingers of its own, besides its steps.
class Hands : public engine::ScriptedInput {
  public:
    // Finger id lands at (pixels) in the next frame.
    void land(int id, engine::Vec2 at);
    // Finger id moves to (pixels) in the next frame.
    void move(int id, engine::Vec2 to);
    // Finger id lifts where it is in the next frame.
    void lift(int id);

  protected:
    void gatherFrame() override;

  private:
    std::vector<std::function<void()>> next_;
    std::vector<std::pair<int, engine::Vec2>> at_;
    engine::Vec2& where(int id);
};

struct Bounds {
    float left = -20, right = 20, bottom = -10, top = 10;
};

struct Allowances {
    int rails = 3, props = 2, ropes = 1;
};

// The text the store holds under "Design1" when the level opens.
struct StoredDesign {
    std::string text;
};

// The scene described above, with big pivots at the given points (in this order).
std::string editorScene(const std::vector<engine::Vec2>& bigPivots, Bounds bounds = {},
                        Allowances allowances = {});

class EditorRig {
  public:
    // Loads editorScene(bigPivots, bounds, allowances) and runs its first frame.
    explicit EditorRig(const std::vector<engine::Vec2>& bigPivots = {}, Bounds bounds = {},
                       Allowances allowances = {});
    // The same with the store holding design under "Design1" before the level opens, as a
    // player's earlier run of the game left it.
    EditorRig(const std::vector<engine::Vec2>& bigPivots, Allowances allowances,
              const StoredDesign& design);
    // Loads the level's scene again, as "Replay" does, and runs its first frame.
    void reload();
    // The same level over another resource root, for templates that go wrong.
    EditorRig(const std::filesystem::path& assetRoot, const std::vector<engine::Vec2>& bigPivots);

    // The editor under test, on the level camera.
    TouchActions& editor() { return *game.component<TouchActions>("Level camera"); }
    // The game state on "Scripts".
    GlobalVars& vars() { return *game.component<GlobalVars>("Scripts"); }
    // The construction pool on "Scripts".
    Pool& pool() { return *game.component<Pool>("Scripts"); }
    // The level controller with the allowances, on "Scripts".
    Level& level() { return *game.component<Level>("Scripts"); }
    // The level camera's object, which pan and zoom move.
    engine::GameObject& camera() { return *game.find("Level camera"); }
    // The level camera's toolkit zoom factor.
    float zoomFactor();
    // The text that the element-kind button of kind shows ("Rail", "Prop", "Rope").
    std::string shown(const std::string& kind);

    // The pixel at which the level camera, as it is now, shows the world point w.
    engine::Vec2 px(engine::Vec2 w);
    // Plays every queued gesture step, one frame each.
    void play();
    // The committed elements in key order (empty entries skipped).
    std::vector<Construction*> placed();
    // Scene objects with the tag, still present and not being destroyed.
    int countTagged(const std::string& tag);
    // The debug lines written since the scene loaded.
    std::vector<std::string> debugLines();

    // Declared before the game, so the timeline outlives the engine that holds it.
    Hands input;
    testing_support::TestGame game;

  private:
    void start(const std::vector<engine::Vec2>& bigPivots, Bounds bounds, Allowances allowances);

    std::string scene_;

    size_t logStart_ = 0;
};

}  // namespace editor_testing
