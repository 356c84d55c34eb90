#pragma once
// Gives rails that hang from a single hinge (box collider gone) a unit 3D box,
// so they take part in the 3D world where the level's platforms move. Public
// for the scene to call; nothing in the game calls it on its own.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

class Pool;

class Constructions : public engine::Component {
  public:
    std::vector<engine::ObjectRef> props;  // the "Rail"-tagged objects at the last createColliders
    std::vector<engine::ObjectRef> rails;
    engine::Ref<Pool> pool;

    // Adds a unit 3D box with "Rail material" to every rail with no 2D box and one hinge.
    void createColliders();
    // Adds one 3D box collider (centre and size in the object's local frame) to gO.
    void createCollider(engine::GameObject& gO, engine::Vec3 center, engine::Vec3 size);
    void removeCollider() {}
    void garbageCollector() {}

    static void describe(engine::TypeBuilder<Constructions>& t);

  protected:
    void onStart() override {
        removeCollider();
        garbageCollector();
    }
};
