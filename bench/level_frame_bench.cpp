// Whole frames of shipped levels as a player gets them: the level's solution drawn through
// scripted gestures, the run started, then frames of the run ("run") or of the level-complete
// panel once it shows ("complete"), each frame the engine's (input, components, physics,
// camera, stress view, UI) and the drawing through the accelerated SDL renderer of a window
// (OpenGL where there is a driver: under Xvfb, Mesa's llvmpipe), presented without vsync.
//
// Counters: frame_ms (median whole frame), draw_ms (median drawing and presenting alone),
// p99_ms (the 99th percentile whole frame), draw_calls (of the last frame), allocs_per_frame
// (malloc calls on the main thread, alloc_count.cpp), and vs_sdl: the median whole frame over
// the median time raw SDL takes to send the same frame's draw list (its clears and meshes, in
// order, on the same renderer) and present it: the frame against its drawing floor.
//
// The levels: QM_LEVEL_FRAME_LEVELS (comma-separated scene names, "all" for every level with a
// shipped solution), otherwise kDefaultLevels; the heaviest was picked by running them all.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/play.h"
#include "bench_bridge.h"
#include "bench_rig.h"
#include "platform/engine/engine.h"
#include "platform/input/scripted_input.h"
#include "platform/render/renderer.h"
#include "shared/gui_events.h"

namespace {

using Clock = std::chrono::steady_clock;

// The heaviest shipped level by frame_ms, run and panel alike, over two sweeps of every level
// (Level14; Level14 to Level18 are close, within the noise of a shared machine), the level the
// earlier measures used (Level27) and a light one.
constexpr const char* kDefaultLevels = "Level14,Level27,Level5";
constexpr int kFrames = 240;  // timed frames: 4 s of game time

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The draw list sent through SDL directly, as a plain SDL program would draw those meshes.
void replay(SDL_Renderer* r, const engine::DrawList& list) {
    for (const engine::DrawCommand& c : list.commands) {
        if (c.clear) {
            SDL_SetRenderDrawColor(r, Uint8(c.clearColor.r * 255), Uint8(c.clearColor.g * 255),
                                   Uint8(c.clearColor.b * 255), 255);
            SDL_RenderClear(r);
            continue;
        }
        const engine::MeshVertex* v = list.vertices.data() + c.firstVertex;
        auto* texture = static_cast<SDL_Texture*>(c.texture);
        SDL_RenderGeometryRaw(r, texture, &v->x, sizeof *v,
                              reinterpret_cast<const SDL_Color*>(&v->r), sizeof *v,
                              texture ? &v->u : nullptr, sizeof *v, int(c.vertexCount),
                              list.indices.data() + c.firstIndex, int(c.indexCount), sizeof(int));
    }
    SDL_RenderPresent(r);
}

void BM_LevelFrame(benchmark::State& state, const std::string& level, bool panel) {
    const std::filesystem::path solutionFile =
        std::filesystem::path(QM_BENCH_ASSET_DIR) / "Solutions" / (level + ".json");
    auto solution = play::loadSolution(solutionFile);
    if (!solution) {
        state.SkipWithError(solution.error().message.c_str());
        return;
    }
    BenchRig rig{registerEverything, true};
    engine::Engine& eng = rig.engine();
    auto made = engine::Renderer::create(eng, {.headless = false,
                                               .width = 1280,
                                               .height = 720,
                                               .title = "BM_LevelFrame",
                                               .vsync = false});
    if (!made) {
        state.SkipWithError(
            ("no window (run under a display or xvfb-run): " + made.error().message).c_str());
        return;
    }
    engine::Renderer& renderer = **made;
    auto* sdl = static_cast<SDL_Renderer*>(renderer.nativeRenderer());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    state.SetLabel(info.name ? info.name : "?");
    rig.host->addSystem(&renderer);
    // Drawn by hand below, so the drawing is timed on its own.
    renderer.setDrawFrames(false);
    engine::ScriptedInput input(renderer.screenSize());
    bool completed = false;
    const std::string completeEvent(
        GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
    auto fail = [&](const std::string& why) {
        eng.removeSystem(&input);
        eng.removeSystem(&renderer);
        state.SkipWithError(why.c_str());
    };
    if (engine::Status s = play::startLevel(eng, input, level, solution->vehicle); !s) {
        return fail(s.error().message);
    }
    eng.events().addListener(completeEvent, {nullptr, {}, "bench", [&] { completed = true; }});
    engine::Status s = play::drawSolution(eng, input, *solution);
    if (s) {
        s = play::clickButton(eng, input, "Start button");
    }
    if (!s) {
        return fail(s.error().message);
    }
    auto frame = [&] {
        eng.frame(engine::Engine::kFixedStep);
        renderer.setDrawFrames(true);
        renderer.render(eng);
        renderer.setDrawFrames(false);
    };
    if (panel) {
        for (int i = 0; i < 60 * 60 && !completed; ++i) {
            frame();
        }
        if (!completed) {
            return fail(level + ": the solution did not complete the level in 60 s");
        }
        // The panel flies in and settles: its first second is the worst of it.
        for (int i = 0; i < 10; ++i) {
            frame();
        }
    } else {
        // Into the run: the vehicle on the bridge.
        for (int i = 0; i < 30; ++i) {
            frame();
        }
    }
    std::vector<double> frames, draws, floors;
    long allocations = 0;
    for (auto _ : state) {
        const long before = allocationCount();
        const auto t0 = Clock::now();
        eng.frame(engine::Engine::kFixedStep);
        const auto t1 = Clock::now();
        // Every frame drawn, as while the panel moves: a frame at rest is not sent again.
        renderer.redrawNext();
        renderer.setDrawFrames(true);
        renderer.render(eng);
        renderer.setDrawFrames(false);
        const double whole = msSince(t0);
        allocations += allocationCount() - before;
        frames.push_back(whole);
        draws.push_back(msSince(t1));
        const auto t2 = Clock::now();
        replay(sdl, renderer.lastDrawList());
        floors.push_back(msSince(t2));
    }
    if (std::getenv("QM_LEVEL_FRAME_DUMP")) {
        const engine::DrawList& l = renderer.lastDrawList();
        for (const engine::DrawCommand& c : l.commands) {
            double area = 0;
            for (uint32_t i = 0; i + 2 < c.indexCount; i += 3) {
                const auto& a = l.vertices[c.firstVertex + l.indices[c.firstIndex + i]];
                const auto& b = l.vertices[c.firstVertex + l.indices[c.firstIndex + i + 1]];
                const auto& d = l.vertices[c.firstVertex + l.indices[c.firstIndex + i + 2]];
                area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
            }
            std::fprintf(stderr, "%p clear=%d verts=%u tris=%u screens=%.2f\n", c.texture,
                         int(c.clear), c.vertexCount, c.indexCount / 3, area / (1280.0 * 720));
        }
    }
    eng.events().removeListener(completeEvent, {}, "bench");
    eng.removeSystem(&input);
    eng.removeSystem(&renderer);
    const double frameMs = percentile(frames, 0.5);
    const double floorMs = percentile(floors, 0.5);
    state.counters["frame_ms"] = frameMs;
    state.counters["draw_ms"] = percentile(draws, 0.5);
    state.counters["p99_ms"] = percentile(frames, 0.99);
    state.counters["floor_ms"] = floorMs;
    state.counters["vs_sdl"] = floorMs > 0 ? frameMs / floorMs : 0;
    state.counters["draw_calls"] = renderer.lastFrameStats().drawCalls;
    state.counters["allocs_per_frame"] =
        frames.empty() ? 0 : double(allocations) / double(frames.size());
    state.counters["completed"] = completed ? 1 : 0;
    // The drawable's width: a window the X server has not given its size draws little.
    state.counters["width_px"] = renderer.screenSize().x;
}

std::vector<std::string> levels() {
    const char* env = std::getenv("QM_LEVEL_FRAME_LEVELS");
    std::string list = env && *env ? env : kDefaultLevels;
    std::vector<std::string> out;
    if (list == "all") {
        for (const auto& e : std::filesystem::directory_iterator(
                 std::filesystem::path(QM_BENCH_ASSET_DIR) / "Solutions")) {
            const std::string name = e.path().stem().string();
            if (e.path().extension() == ".json" && name.find('-') == std::string::npos) {
                out.push_back(name);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    size_t at = 0;
    while (at <= list.size()) {
        const size_t comma = std::min(list.find(',', at), list.size());
        if (comma > at) {
            out.push_back(list.substr(at, comma - at));
        }
        at = comma + 1;
    }
    return out;
}

const bool kRegistered = [] {
    for (const std::string& level : levels()) {
        for (bool panel : {false, true}) {
            const std::string name = "BM_LevelFrame/" + level + (panel ? "/complete" : "/run");
            benchmark::RegisterBenchmark(
                name.c_str(),
                [level, panel](benchmark::State& st) { BM_LevelFrame(st, level, panel); })
                ->Iterations(kFrames)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
