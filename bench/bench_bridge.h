#pragma once
// Bridges for the benchmarks, built the way the editor builds them: an element stretched from
// one point to another and kept through the editor's own commit, and the switch of every placed
// element to run mode, as the level does it.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constructions/commit_element.h"
#include "constructions/construction.h"
#include "constructions/element_kind.h"
#include "constructions/pool.h"
#include "level/vehicle.h"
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
    c->Rotate(std::atan2(d.y, d.x) * engine::kRadToDeg);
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
    if (on) {
        joinForRun(all);
        return;
    }
    for (Construction* c : all) {
        c->restore();
    }
}

// The run-frame benchmarks' bridge: panels of four elements (a deck rail, two diagonal props
// down to a bottom node and a bottom chord to the next), a big pivot under every bottom node,
// switched to run mode with Vehicle1 on it and settled for 120 frames.
struct DeckTruss {
    engine::Engine& eng;
    engine::ObjectRef car;
    engine::GameObject* camera = nullptr;
    bool ok = false;

    DeckTruss(engine::Engine& e, int elements) : eng(e) {
        const int panels = std::max(1, elements / 4);
        std::string scene = R"({"objects": [
          {"name": "Scripts", "components": [{"type": "GlobalVars"}, {"type": "Pool"}]},
          {"name": "Camera", "components": [{"type": "ToolkitCamera", "pixelsPerMeter": 100}]},
          {"name": "Ground", "position": [-6, -4], "components": [
            {"type": "BoxCollider2D", "size": [12, 8], "friction": 0.8}]})";
        for (int p = 0; p <= panels; ++p) {
            scene += R"(, {"template": "Prefabs/BigPivot", "name": "Deck pivot", "position": [)" +
                     std::to_string(4 * p) + ", 0]}";
            scene += R"(, {"template": "Prefabs/BigPivot", "name": "Foot", "position": [)" +
                     std::to_string(4 * p + 2) + ", -3]}";
        }
        scene += "]}";
        if (!eng.loadSceneFromText(scene, "bench", "Bench")) {
            return;
        }
        Pool* pool = eng.world().find("Scripts")->getComponent<Pool>();
        for (int p = 0; p < panels; ++p) {
            const float x = 4.0f * float(p);
            placeElement(eng, *pool, ElementKind::Rail, {x, 0}, {x + 4, 0});
            placeElement(eng, *pool, ElementKind::Prop, {x, 0}, {x + 2, -3});
            placeElement(eng, *pool, ElementKind::Prop, {x + 2, -3}, {x + 4, 0});
            placeElement(eng, *pool, ElementKind::Prop, {x + 2, -3}, {x + 6, -3});
        }
        eng.frame(engine::Engine::kFixedStep);
        switchElements(*pool, true);
        auto made = eng.instantiate("Prefabs/Vehicles/Vehicle1", {2, 0.7f, 0}, engine::Quat{});
        if (!made) {
            return;
        }
        made->get()->getComponent<Vehicle>()->run();
        car = *made;
        camera = eng.world().find("Camera");
        // Settle: the truss takes its load and the car drives onto it.
        for (int i = 0; i < 120; ++i) {
            frame();
        }
        ok = camera != nullptr;
    }

    // A frame as the level has it in a run: the camera follows the vehicle, so some transform
    // changes every frame.
    void frame() {
        if (engine::GameObject* c = car.get(); c && camera) {
            const engine::Vec3 at = c->position();
            camera->setPosition({at.x, at.y, -10});
        }
        eng.frame(engine::Engine::kFixedStep);
    }
};
