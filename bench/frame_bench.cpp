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
#include "platform/engine/engine.h"

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

int main(int argc, char** argv) {
    const int elements = argc > 1 ? std::max(4, std::atoi(argv[1])) : 300;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    BenchRig rig{registerEverything, true};
    DeckTruss truss(rig.engine(), elements);
    if (!truss.ok) {
        std::fprintf(stderr, "frame_bench: the truss was not built\n");
        return 1;
    }
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        truss.frame();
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
