#pragma once
// Bridges for the benchmarks, built the way the editor builds them: an element stretched from
// one point to another and kept through the editor's own commit, and the switch of every placed
// element to run mode in pool order, as the level does it.

#include <cmath>
#include <numbers>
#include <vector>

#include "constructions/commit_element.h"
#include "constructions/construction.h"
#include "constructions/element_kind.h"
#include "constructions/pool.h"
#include "platform/data/registry.h"
#include "platform/engine/engine.h"
#include "platform/register_platform.h"
#include "register_game.h"

// Every component the game registers.
inline void registerEverything(engine::Registry& r) {
    registerPlatformComponents(r);
    registerGameComponents(r);
}

// Places an element of kind from `from` to `to` (world units, 100 pixels to the unit).
inline void placeElement(engine::Engine& eng, Pool& pool, ElementKind kind, engine::Vec2 from,
                         engine::Vec2 to) {
    auto made =
        eng.instantiate(elementKindInfo(kind).templatePath, {from.x, from.y, 0}, engine::Quat{});
    Construction* c = made->get()->getComponent<Construction>();
    const engine::Vec2 d = to - from;
    c->Rotate(std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>);
    c->updateConstruction(d.length(), d.length() * 100);
    commitElement(*c, &pool, from, to);
}

// The pool's placed elements, in key order.
inline std::vector<Construction*> placedElements(Pool& pool) {
    std::vector<Construction*> all;
    for (int k = 0; k < pool.constructionsCount; ++k) {
        if (auto* o = pool.constructions[size_t(k)].get()) {
            all.push_back(o->getComponent<Construction>());
        }
    }
    return all;
}

// Run mode on (hinges made) or off (every element put back), as the level switches.
inline void switchElements(Pool& pool, bool on) {
    const std::vector<Construction*> all = placedElements(pool);
    for (Construction* c : all) {
        c->removeCollider();
    }
    for (size_t k = 0; k < all.size(); ++k) {
        if (on) {
            all[k]->createPivots(int(k));
        } else {
            all[k]->restore();
        }
    }
}
