// Switching a level between build and run mode and back with N placed elements, against raw
// Box2D doing the same work on a copy of the same world (see RawSwitch). The ratio is the
// figure to watch: the engine's switch should stay within 2× of raw Box2D and grow linearly
// with N.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "bench_bridge.h"
#include "bench_rig.h"
#include "constructions/pool.h"
#include "level/global_vars.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics2d/physics2d_backend.h"
#include "platform/physics3d/physics3d.h"
#include "raw_world.h"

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

// What the switch must do, straight through Box2D on a copy of the level's build-mode world:
// the same two point queries per element (an AABB query and a point test of every fixture it
// reports), the same fixtures taken away and put back, the same bodies turned dynamic with the
// same mass, the same joints made, and on the way back joints destroyed, bodies made kinematic
// again with no velocity at their drawn poses; each way ends with the pairing of moved proxies
// that the next step would otherwise pay. What to do is read off the game doing it once.
struct RawSwitch {
    b2World world{b2Vec2(0, -9.81f)};
    struct BodyChange {
        b2Body* body;
        b2BodyType buildType;
        b2Vec2 position;
        float angle;
        b2MassData runMass;
    };
    std::vector<BodyChange> changed;
    std::vector<b2Vec2> queryPoints;
    std::vector<JointCopy> joints;
    std::vector<b2Joint*> made;
    std::vector<b2Fixture*> hits;
    bool ok = false;

    explicit RawSwitch(Level& level) {
        b2World& game = level.eng->system<engine::Physics2D>()->backend().world;
        std::map<const b2Body*, b2Body*> bodies;
        copyBodies(game, world, bodies);
        for (Construction* c : placedElements(*level.pool)) {
            queryPoints.push_back({c->beginPivotPos.x, c->beginPivotPos.y});
            queryPoints.push_back({c->endPivotPos.x, c->endPivotPos.y});
        }
        std::map<const b2Body*, b2BodyType> typeBefore;
        for (b2Body* b = game.GetBodyList(); b; b = b->GetNext()) {
            typeBefore[b] = b->GetType();
        }
        level.run(true);
        for (b2Body* b = game.GetBodyList(); b; b = b->GetNext()) {
            auto before = typeBefore.find(b);
            if (before == typeBefore.end() || before->second == b->GetType()) {
                continue;
            }
            b2Body* copy = bodies.at(b);
            BodyChange change{copy, before->second, copy->GetPosition(), copy->GetAngle(), {}};
            b->GetMassData(&change.runMass);
            changed.push_back(change);
        }
        for (b2Joint* j = game.GetJointList(); j; j = j->GetNext()) {
            JointCopy copy;
            if (copyJoint(*j, bodies, copy)) {
                joints.push_back(copy);
            }
        }
        level.run(false);
        level.eng->world().flushDestroyed();
        made.reserve(joints.size());
        ok = !joints.empty() && !changed.empty();
    }

    void pair() { const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts(); }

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
            world.QueryAABB(&query, box);
        }
        for (BodyChange& c : changed) {
            c.body->SetType(b2_dynamicBody);
            c.body->SetMassData(&c.runMass);
        }
        for (JointCopy& j : joints) {
            made.push_back(world.CreateJoint(j.def()));
        }
        pair();
    }

    void off() {
        for (b2Joint* j : made) {
            world.DestroyJoint(j);
        }
        made.clear();
        for (BodyChange& c : changed) {
            c.body->SetLinearVelocity({0, 0});
            c.body->SetAngularVelocity(0);
            c.body->SetType(c.buildType);
            c.body->SetTransform(c.position, c.angle);
        }
        pair();
    }
};

void BM_SwitchRunMode(benchmark::State& state) {
    const int n = int(state.range(0));
    Level level(n);
    if (!level.pool) {
        state.SkipWithError("level refused");
        return;
    }
    RawSwitch raw(level);
    if (!raw.ok) {
        state.SkipWithError("the switch made no joints");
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
        raw.on();
        raw.off();
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        baseline += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["vs_box2d"] = baseline > 0 ? ours / baseline : 0;
    state.counters["elements"] = n;
    state.counters["joints"] = double(raw.joints.size());
}
BENCHMARK(BM_SwitchRunMode)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
