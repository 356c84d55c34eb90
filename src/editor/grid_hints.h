#pragma once
// Shows the building grid around the pointer while the player builds: small
// dots on the grid points near the pointer, fading out with distance, so the
// player sees where an element's free end can land. Hidden during a run.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

class GlobalVars;
namespace engine {
class Camera;
class Sprite;
}  // namespace engine

class GridHints : public engine::Component {
  public:
    float radius = 2;    // world units around the pointer that show dots
    float gridSize = 1;  // the editor's grid step
    std::string sprite = "grid_dot";
    engine::Color color{1, 1, 1,
                        0.7f};  // a dot right under the pointer; alpha fades to 0 at radius
    float depth = -0.05f;       // z of the dots: over the ground, under the pivots
    int sortingOrder = 0;

    static void describe(engine::TypeBuilder<GridHints>& t);

  protected:
    void onStart() override;
    void onLateUpdate() override;

  private:
    struct Dot {
        engine::ObjectRef object;
        engine::Ref<engine::Sprite> sprite;
    };
    void hideAll();
    // Dots across the window of grid points that can lie within radius of the pointer.
    int span() const;

    engine::Ref<GlobalVars> globalVars_;
    engine::Ref<engine::Camera> camera_;  // the main camera, looked up again while not live
    std::vector<Dot> dots_;
};
