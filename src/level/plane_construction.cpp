/*
 * Holds a platform through the freeze flags of its RigidBody3D: StartLevel loosens them for a run,
 * and Restore tightens them again and puts back the pose recorded in onStart. Both go through
 * body(), which reports a missing RigidBody3D and returns null, so the freeze calls then do
 * nothing. Restore must come after onStart, or it would use an unrecorded pose.
 */
#include "level/plane_construction.h"

#include "platform/physics3d/physics3d.h"

void PlaneConstruction::describe(engine::TypeBuilder<PlaneConstruction>& t) {
    t.field("defaultPosition", &PlaneConstruction::defaultPosition);
    t.op("Freeze", &PlaneConstruction::Freeze);
    t.op("UnFreeze", &PlaneConstruction::UnFreeze);
    t.op("StartLevel", &PlaneConstruction::StartLevel);
    t.op("Restore", &PlaneConstruction::Restore);
}

void PlaneConstruction::onStart() {
    // Overwrites a defaultPosition loaded from scene data.
    defaultPosition = gameObject().position();
    defaultRotation = gameObject().rotation();
}

engine::RigidBody3D* PlaneConstruction::body() {
    auto* rb = gameObject().getComponent<engine::RigidBody3D>();
    if (!rb) {
        report_.error(*this, "PlaneConstruction",
                      "no RigidBody3D on the platform; it cannot be held or released");
    }
    return rb;
}

void PlaneConstruction::Freeze() {
    if (engine::RigidBody3D* rb = body()) {
        rb->setFreezePosition(true, true, true);
        rb->setFreezeRotation(true, true, true);
    }
}

void PlaneConstruction::UnFreeze() {
    if (engine::RigidBody3D* rb = body()) {
        rb->setFreezePosition(false, false, true);
        rb->setFreezeRotation(true, true, false);
    }
}

void PlaneConstruction::StartLevel() {
    UnFreeze();
}

void PlaneConstruction::Restore() {
    Freeze();
    // The pose is set even without a body, since only Freeze needs one.
    gameObject().setPosition(defaultPosition);
    gameObject().setRotation(defaultRotation);
}
