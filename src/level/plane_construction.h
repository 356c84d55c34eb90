#pragma once
// A movable platform of the level: held still while the player builds, free to
// move in the level's plane and turn about the axis out of it during a run, and
// put back where it started when the run ends.

#include "constructions/report_once.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

namespace engine {
class RigidBody3D;
}

class PlaneConstruction : public engine::Component {
  public:
    engine::Vec3 defaultPosition;  // world position recorded at start
    engine::Quat defaultRotation;  // world rotation recorded at start

    // Freezes all three positions and all three rotations.
    void Freeze();
    // Leaves x, y and the turn about z free; z, and the turns about x and y, stay frozen.
    void UnFreeze();
    // The run starts: same as UnFreeze.
    void StartLevel();
    // Freezes, then puts the platform back at its recorded pose (its velocity is kept).
    void Restore();

    static void describe(engine::TypeBuilder<PlaneConstruction>& t);

  protected:
    void onStart() override;

  private:
    engine::RigidBody3D* body();
    ReportOnce report_;
};
