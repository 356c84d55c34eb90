// A run-mode frame of a deck truss with N elements and a vehicle on it, in steady state with the
// camera following the vehicle, against raw Box2D stepping a copy of the same world with the
// game's sub-steps and iterations and reading every joint's reaction after each sub-step, as
// the break check does.
// The time column is the game's frame alone. Counters: vs_box2d (the game's frame over the raw
// step), box2d_ms (the raw step), allocs_per_frame (malloc calls during one of the game's
// frames, counted by alloc_count.cpp) and hinges_per_pair.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "alloc_count.h"
#include "bench_bridge.h"
#include "bench_rig.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics2d/physics2d_backend.h"
#include "raw_world.h"

namespace {

using Clock = std::chrono::steady_clock;

// A copy of the backend world: the same bodies, fixtures and joints, poses and velocities.
struct RawCopy {
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<b2Joint*> joints;

    explicit RawCopy(b2World& from) {
        world.SetGravity(from.GetGravity());
        std::map<const b2Body*, b2Body*> bodies;
        copyBodies(from, world, bodies);
        for (b2Joint* j = from.GetJointList(); j; j = j->GetNext()) {
            JointCopy copy;
            if (copyJoint(*j, bodies, copy)) {
                joints.push_back(world.CreateJoint(copy.def()));
            }
        }
    }

    // One fixed step as the game takes it: sub-steps, each followed by reading every
    // joint's reaction force.
    float step(int subSteps, int velocityIterations, int positionIterations) {
        const float h = float(engine::Engine::kFixedStep) / float(subSteps);
        float worst = 0;
        for (int i = 0; i < subSteps; ++i) {
            world.Step(h, velocityIterations, positionIterations);
            for (b2Joint* j : joints) {
                worst = std::max(worst, j->GetReactionForce(1.0f / h).Length());
            }
        }
        world.ClearForces();
        return worst;
    }
};

void BM_RunFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    BenchRig rig{registerEverything, true};
    DeckTruss truss(rig.engine(), n);
    engine::Physics2D* physics = rig.engine().system<engine::Physics2D>();
    if (!truss.ok || !physics) {
        state.SkipWithError("the truss was not built");
        return;
    }
    RawCopy raw(physics->backend().world);
    double ours = 0;
    double baseline = 0;
    long frames = 0;
    long allocated = 0;
    float sink = 0;
    for (auto _ : state) {
        const long before = allocationCount();
        auto t0 = Clock::now();
        truss.frame();
        auto t1 = Clock::now();
        allocated += allocationCount() - before;
        sink +=
            raw.step(physics->subSteps, physics->velocityIterations, physics->positionIterations);
        auto t2 = Clock::now();
        const double game = std::chrono::duration<double>(t1 - t0).count();
        // The time column is the game's frame alone; the raw step has a counter of its own.
        state.SetIterationTime(game);
        ours += game;
        baseline += std::chrono::duration<double>(t2 - t1).count();
        ++frames;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["vs_box2d"] = baseline > 0 ? ours / baseline : 0;
    state.counters["box2d_ms"] = frames ? baseline * 1000 / double(frames) : 0;
    // The game joins a pair from each of its two elements' ends (Construction::joinAt): two
    // hinges a pair, shown here so a change there is seen.
    std::set<std::pair<const b2Body*, const b2Body*>> pairs;
    int hinges = 0;
    for (b2Joint* j = physics->backend().world.GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() == e_revoluteJoint) {
            ++hinges;
            pairs.insert(std::minmax(j->GetBodyA(), j->GetBodyB()));
        }
    }
    state.counters["hinges_per_pair"] = pairs.empty() ? 0 : double(hinges) / double(pairs.size());
    state.counters["allocs_per_frame"] = frames ? double(allocated) / double(frames) : 0;
    state.counters["elements"] = n;
    state.counters["joints"] = double(physics->jointCount());
}
BENCHMARK(BM_RunFrame)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
