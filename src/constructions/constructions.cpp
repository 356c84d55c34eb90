/*
 * Takes the tagged objects from the world into a list of handles, then counts the live 2D boxes
 * and hinges on each and passes the matches to createCollider, which attaches the 3D box. The test
 * reads the state at the moment of the call, so it has to run after the 2D boxes and joints have
 * changed.
 */
#include "constructions/constructions.h"

#include <algorithm>

#include "constructions/element_kind.h"
#include "platform/core/world.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"

void Constructions::describe(engine::TypeBuilder<Constructions>& t) {
    t.field("props", &Constructions::props);
    t.field("rails", &Constructions::rails);
    t.op("createColliders", &Constructions::createColliders);
}

void Constructions::createColliders() {
    props.clear();
    for (engine::GameObject* o : world().findAllWithTag(elementKindName(ElementKind::Rail))) {
        props.push_back(o->ref());
    }
    for (const engine::ObjectRef& ref : props) {
        engine::GameObject* o = ref.get();
        if (!o) {
            continue;
        }
        // Components already being destroyed do not count, so a box removed earlier in the same
        // frame is taken as gone.
        auto live = [](const auto& list) {
            return std::count_if(list.begin(), list.end(),
                                 [](const auto* c) { return !c->destroying(); });
        };
        // Exactly one live hinge is required; none or two leaves the rail as it is.
        if (live(o->getComponents<engine::BoxCollider2D>()) == 0 &&
            live(o->getComponents<engine::HingeJoint2D>()) == 1) {
            createCollider(*o, {0, 0, 0}, {1, 1, 1});
        }
    }
}

void Constructions::createCollider(engine::GameObject& gO, engine::Vec3 center, engine::Vec3 size) {
    gO.addComponentWith<engine::BoxCollider3D>([&](engine::BoxCollider3D& box) {
        box.center = center;
        box.size = size;
        engine::PhysicMaterial material;
        material.name = "Rail material";
        box.material = material;
    });
}
