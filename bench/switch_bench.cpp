// Switching a level between build and run mode with N placed elements, against
// creating and destroying the same hinges directly in Box2D. The ratio is the
// figure to watch: the engine's switch should stay within 2× of raw Box2D and
// grow linearly with N.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "bench_bridge.h"
#include "bench_rig.h"
#include "constructions/pool.h"
#include "level/global_vars.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Level {
    BenchRig rig{registerEverything, true};
    engine::Engine* eng = &rig.engine();
    Pool* pool = nullptr;

    explicit Level(int elements) {
        const std::string scene = R"({"objects": [
          {"name": "Scripts", "components": [{"type": "GlobalVars"}, {"type": "Pool"}]},
          {"name": "Camera", "components": [{"type": "ToolkitCamera", "pixelsPerMeter": 100}]},
          {"template": "Prefabs/BigPivot", "name": "Start", "position": [0, 0]}]})";
        if (!eng->loadSceneFromText(scene, "bench", "Bench")) {
            return;
        }
        pool = eng->world().find("Scripts")->getComponent<Pool>();
        // A zig-zag chain of rails, each joined to the one before at a shared grid point.
        for (int i = 0; i < elements; ++i) {
            placeElement(*eng, *pool, ElementKind::Rail, {float(i), float(i % 2)},
                         {float(i + 1), float((i + 1) % 2)});
        }
        eng->frame(engine::Engine::kFixedStep);
    }

    void run(bool on) { switchElements(*pool, on); }
};

// The same chain in raw Box2D: bodies with a box each, then two hinges at every shared point
// (one from each side, as the game makes them), made and destroyed.
struct RawChain {
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<b2Body*> bodies;
    explicit RawChain(int elements) {
        for (int i = 0; i < elements; ++i) {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            def.position.Set(float(i), float(i % 2));
            b2Body* b = world.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(0.7f, 0.1f, b2Vec2(0.7f, 0), 0.78f);
            b->CreateFixture(&box, 1.0f);
            bodies.push_back(b);
        }
    }
    void switchOnAndOff() {
        std::vector<b2Joint*> joints;
        joints.reserve(bodies.size() * 2);
        for (size_t i = 0; i + 1 < bodies.size(); ++i) {
            for (int side = 0; side < 2; ++side) {
                b2RevoluteJointDef jd;
                jd.bodyA = side ? bodies[i + 1] : bodies[i];
                jd.bodyB = side ? bodies[i] : bodies[i + 1];
                jd.localAnchorA.Set(side ? 0 : 1.414f, 0);
                jd.localAnchorB.Set(side ? 1.414f : 0, 0);
                joints.push_back(world.CreateJoint(&jd));
            }
        }
        for (b2Body* b : bodies) {
            b->SetType(b2_dynamicBody);
        }
        for (b2Joint* j : joints) {
            world.DestroyJoint(j);
        }
        for (b2Body* b : bodies) {
            b->SetType(b2_kinematicBody);
        }
    }
};

void BM_SwitchRunMode(benchmark::State& state) {
    const int n = int(state.range(0));
    Level level(n);
    RawChain raw(n);
    if (!level.pool) {
        state.SkipWithError("level refused");
        return;
    }
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        level.run(true);
        level.run(false);
        // Removed colliders and joints go at the end of the frame, as in the game.
        level.eng->world().flushDestroyed();
        auto t1 = Clock::now();
        raw.switchOnAndOff();
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        baseline += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["vs_box2d"] = baseline > 0 ? ours / baseline : 0;
    state.counters["elements"] = n;
}
BENCHMARK(BM_SwitchRunMode)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
