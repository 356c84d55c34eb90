// What the start button does in a shipped level with N placed elements (rails, props and
// ropes), the run started and ended, against raw Box2D doing the same work (see RawStart). The
// ratio is the figure to watch: within 2× of raw Box2D, growing linearly with N.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "app/play.h"
#include "bench_bridge.h"
#include "bench_rig.h"
#include "constructions/pool.h"
#include "level/global_vars.h"
#include "level/level.h"
#include "platform/engine/engine.h"
#include "platform/input/scripted_input.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics2d/physics2d_backend.h"
#include "platform/physics3d/physics3d.h"
#include "raw_world.h"

namespace {

using Clock = std::chrono::steady_clock;

// A shipped level (Level27: ground, water, big pivots, a vehicle) with N placed elements, in
// build mode: a zig-zag chain above the scenery from big pivot 0, each element joined to the one
// before at a shared grid point; every third a prop, every fifth a rope, the rest rails.
struct Level {
    BenchRig rig{registerEverything, true};
    engine::Engine* eng = &rig.engine();
    engine::ScriptedInput input;
    ::Level* level = nullptr;
    Pool* pool = nullptr;

    explicit Level(int elements) {
        if (!play::startLevel(*eng, input, "Level27", 1)) {
            return;
        }
        engine::GameObject* scripts = eng->world().find("Scripts");
        level = scripts ? scripts->getComponent<::Level>() : nullptr;
        pool = scripts ? scripts->getComponent<Pool>() : nullptr;
        if (!level || !pool) {
            return;
        }
        for (int i = 0; i < elements; ++i) {
            const ElementKind kind = i % 5 == 4   ? ElementKind::Rope
                                     : i % 3 == 2 ? ElementKind::Prop
                                                  : ElementKind::Rail;
            const float y = 8;
            placeElement(*eng, *pool, kind, {float(i) * 0.5f, y + float(i % 2)},
                         {float(i + 1) * 0.5f, y + float((i + 1) % 2)});
        }
        eng->frame(engine::Engine::kFixedStep);
    }
    ~Level() { eng->removeSystem(&input); }

    // The start button, twice: the run starts (the world rebuilt, a fresh vehicle, the bridge
    // joined) and ends (the bridge put back, a fresh vehicle).
    void start() { level->startLevel(); }
};

// What Start does, straight through Box2D: the two point queries per element on the
// build-mode world, then a world rebuilt from nothing with the run's bodies, fixtures and joints
// (the bridge's and the vehicle's, copied off the game's world once it ran); ending the run
// rebuilds the build-mode world likewise (the game instead puts its bodies back and respawns
// the vehicle). Each way ends with the pairing of proxies the next step would otherwise pay.
struct RawStart {
    b2World runWorld{b2Vec2(0, -9.81f)};
    b2World buildWorld{b2Vec2(0, -9.81f)};
    std::vector<JointCopy> runJoints;  // on runWorld's bodies
    std::unique_ptr<b2World> world;
    std::vector<b2Vec2> queryPoints;
    std::vector<b2Fixture*> hits;
    std::map<const b2Body*, b2Body*> made;
    int joints = 0;
    bool ok = false;

    explicit RawStart(Level& level) {
        b2World& game = level.eng->system<engine::Physics2D>()->backend().world;
        std::map<const b2Body*, b2Body*> bodies;
        copyBodies(game, buildWorld, bodies);
        for (Construction* c : placedElements(*level.pool)) {
            queryPoints.push_back({c->beginPivotPos.x, c->beginPivotPos.y});
            queryPoints.push_back({c->endPivotPos.x, c->endPivotPos.y});
        }
        level.start();
        level.eng->world().flushDestroyed();
        bodies.clear();
        copyBodies(game, runWorld, bodies);
        for (b2Joint* j = game.GetJointList(); j; j = j->GetNext()) {
            JointCopy copy;
            if (copyJoint(*j, bodies, copy)) {
                runJoints.push_back(copy);
            }
        }
        level.start();
        level.eng->world().flushDestroyed();
        rebuild(buildWorld, nullptr);
        joints = int(runJoints.size());
        ok = joints > 0;
    }

    void pair() { const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts(); }

    // A fresh world with from's bodies and fixtures, and its joints when given.
    void rebuild(b2World& from, std::vector<JointCopy>* withJoints) {
        world.reset();
        world = std::make_unique<b2World>(from.GetGravity());
        made.clear();
        copyBodies(from, *world, made);
        if (withJoints) {
            for (JointCopy j : *withJoints) {
                b2JointDef* def = j.def();
                def->bodyA = made.at(def->bodyA);
                def->bodyB = made.at(def->bodyB);
                world->CreateJoint(def);
            }
        }
        pair();
    }

    void on() {
        struct Query : b2QueryCallback {
            b2Vec2 p;
            std::vector<b2Fixture*>* hits;
            bool ReportFixture(b2Fixture* f) override {
                if (f->GetBody()->IsEnabled() && f->TestPoint(p)) {
                    hits->push_back(f);
                }
                return true;
            }
        } query;
        query.hits = &hits;
        for (const b2Vec2& p : queryPoints) {
            hits.clear();
            query.p = p;
            b2AABB box;
            box.lowerBound = p - b2Vec2(1e-3f, 1e-3f);
            box.upperBound = p + b2Vec2(1e-3f, 1e-3f);
            world->QueryAABB(&query, box);
        }
        rebuild(runWorld, &runJoints);
    }

    void off() { rebuild(buildWorld, nullptr); }
};

void BM_SwitchRunMode(benchmark::State& state) {
    const int n = int(state.range(0));
    Level level(n);
    if (!level.pool || !level.level) {
        state.SkipWithError("Level27 did not open");
        return;
    }
    RawStart raw(level);
    if (!raw.ok) {
        state.SkipWithError("the switch made no joints");
        return;
    }
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        level.start();
        level.start();
        // Removed colliders, joints and the old vehicles go at the end of the frame, as in
        // the game.
        level.eng->world().flushDestroyed();
        auto t1 = Clock::now();
        raw.on();
        raw.off();
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        baseline += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["vs_box2d"] = baseline > 0 ? ours / baseline : 0;
    state.counters["elements"] = n;
    state.counters["joints"] = raw.joints;
}
BENCHMARK(BM_SwitchRunMode)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
