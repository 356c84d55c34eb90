// The engine's own costs: a frame over many live components, and instantiating a template.

#include <benchmark/benchmark.h>

#include "bench_rig.h"
#include "platform/engine/engine.h"
#include "register_game.h"

namespace {

class Spinner : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<Spinner>&) {}

  protected:
    void onUpdate() override {
        gameObject().setLocalEulerAngles({0, 0, float(engine().time() * 90.0)});
    }
};

struct Rig : BenchRig {
    Rig()
        : BenchRig(
              [](engine::Registry& r) {
                  registerGameComponents(r);
                  r.add<Spinner>("Spinner");
              },
              false) {}
};

// A frame with N objects that each update; the per-object cost is the figure to watch.
void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    Rig rig;
    std::string scene = R"({"objects": [)";
    for (int i = 0; i < state.range(0); ++i) {
        scene +=
            (i ? "," : "") + std::string(R"({"name": "S", "components": [{"type": "Spinner"}]})");
    }
    scene += "]}";
    if (!rig.engine().loadSceneFromText(scene, "bench", "Bench")) {
        state.SkipWithError("scene refused");
        return;
    }
    for (auto _ : state) {
        rig.engine().frame(engine::Engine::kFixedStep);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(300)->Arg(3000);

// Parsing and checking a scene with a GlobalVars, then building it.
void BM_LoadSmallScene(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        engine::Status s = rig.engine().loadSceneNow("Main menu");
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_LoadSmallScene);

}  // namespace
