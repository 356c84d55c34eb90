// quillmarsh_frame_bench: the run-mode frame of BM_RunFrame's truss (300 elements and a vehicle
// on it, in steady state) timed without Google Benchmark, so the same code runs natively and in
// a browser (make web-bench) and the two figures compare like for like. Prints one line:
//   frame_bench: 300 elements, 600 frames: median 1.234 ms, mean 1.300 ms (native)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "bench_bridge.h"
#include "bench_rig.h"
#include "level/vehicle.h"
#include "platform/engine/engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// BM_RunFrame's truss: panels of four elements (a deck rail, two diagonal props down to a
// bottom node, a bottom chord to the next) on a big pivot under every node, the car on it.
bool buildTruss(engine::Engine& eng, int elements) {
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
        return false;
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
    auto car = eng.instantiate("Prefabs/Vehicles/Vehicle1", {2, 0.7f, 0}, engine::Quat{});
    if (!car) {
        return false;
    }
    car->get()->getComponent<Vehicle>()->run();
    // Settle: the truss takes its load and the car drives onto it.
    for (int i = 0; i < 120; ++i) {
        eng.frame(engine::Engine::kFixedStep);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int elements = argc > 1 ? std::max(4, std::atoi(argv[1])) : 300;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    BenchRig rig{registerEverything, true};
    if (!buildTruss(rig.engine(), elements)) {
        std::fprintf(stderr, "frame_bench: the truss was not built\n");
        return 1;
    }
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        rig.engine().frame(engine::Engine::kFixedStep);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    std::nth_element(ms.begin(), ms.begin() + long(ms.size() / 2), ms.end());
#ifdef __EMSCRIPTEN__
    const char* build = "web";
#else
    const char* build = "native";
#endif
    std::printf("frame_bench: %d elements, %d frames: median %.3f ms, mean %.3f ms (%s)\n",
                elements, frames, ms[ms.size() / 2], mean, build);
    return 0;
}
