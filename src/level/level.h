#pragma once
// The level controller: shows the level number and the allowances, spawns the
// chosen vehicle, and switches the level between build mode and run mode.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

namespace engine {
class TextMesh;
}
class GlobalVars;
class SmoothFollow;
class Vehicle;

class Level : public engine::Component {
  public:
    engine::Ref<engine::TextMesh> levelText;
    engine::Ref<engine::TextMesh> railText;
    engine::Ref<engine::TextMesh> propText;
    engine::Ref<engine::TextMesh> ropeText;
    bool endLevel = false;
    int levelNumber = 1;
    int rails = 0;  // allowances the editor spends and gives back
    int props = 0;
    int ropes = 0;
    engine::Ref<SmoothFollow> follow;

    // Creates the chosen vehicle at the spawn point.
    void spawnCar();
    // The build/run switch, bound to the start button.
    void startLevel();
    // Replaces the vehicle by a fresh one at the spawn point.
    void reSpawnCar();
    // Loads the next level's scene; nothing on the last level.
    void nextLevel();
    void setRail();
    void setProp();
    void setRope();
    void setRemove();
    // Removes the "NextLevel" registration.
    void OnDeactivate();

    Vehicle* vehicle() const;
    static void describe(engine::TypeBuilder<Level>& t);

  protected:
    void onStart() override;

  private:
    engine::Ref<Vehicle> vehicle_;
    engine::Ref<GlobalVars> globalVars_;
    std::vector<engine::ObjectRef> planes_;
};
