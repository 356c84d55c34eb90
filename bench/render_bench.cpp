// Drawing one frame of a built bridge on the software renderer, the slowest one the game runs on.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "bench_rig.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/register_platform.h"
#include "platform/render/renderer.h"
#include "platform/toolkit/sprites.h"

namespace {

// The renderer draws when asked to; it is not one of the engine's systems here.
struct RenderRig : BenchRig {
    RenderRig() : BenchRig(registerPlatformComponents, false) {}
    std::unique_ptr<engine::Renderer> renderer;
};

// The level camera over 300 rails, each a batcher of a tiled rail and its two pivots, plus a
// sky, hills, a cloud and the level label. Rails are turned by up to tiltDegrees; rails, when
// given, gets them.
bool buildScene(RenderRig& rig, float tiltDegrees, std::string& why,
                std::vector<engine::GameObject*>* rails = nullptr) {
    const char* scene = R"({"objects": [
      {"name": "Camera", "position": [0, 0, -10], "components": [
        {"type": "Camera"}, {"type": "ToolkitCamera", "pixelsPerMeter": 100}]},
      {"name": "Sky", "position": [0, 0, 5], "scale": [14, 8, 1],
       "components": [{"type": "Sprite", "sprite": "white", "color": [0.56, 0.78, 0.93, 1]}]},
      {"name": "Hills", "position": [0, -1, 4],
       "components": [{"type": "Sprite", "sprite": "hills_far"}]},
      {"name": "Cloud", "position": [3, 2.5, 3], "components": [{"type": "Sprite", "sprite": "cloud"}]},
      {"name": "Label", "position": [0, 3.1, 0],
       "components": [{"type": "TextMesh", "text": "Level: 1", "size": 40}]}
    ]})";
    if (engine::Status s = rig.engine().loadSceneFromText(scene, "bench", "Bench"); !s) {
        why = s.error().message;
        return false;
    }
    for (int i = 0; i < 300; ++i) {
        auto& rail = rig.engine().world().createObject("Rail");
        rail.setLocalPosition({float(i % 20) * 0.62f - 6.2f, float(i / 20) * 0.45f - 3.3f, 0});
        rail.setLocalEulerAngles({0, 0, float(i % 7 - 3) / 3 * tiltDegrees});
        auto& batcher = rail.addComponent<engine::StaticSpriteBatcher>();
        engine::BatchedSprite body;
        body.type = engine::BatchedSprite::Type::TiledSprite;
        body.spriteId = "rail";
        body.dimensions = {60, 20};
        body.anchor = "MiddleLeft";
        batcher.batchedSprites.push_back(body);
        for (float x : {0.0f, 0.6f}) {
            engine::BatchedSprite pivot;
            pivot.type = engine::BatchedSprite::Type::Sprite;
            pivot.spriteId = "pivot_small";
            pivot.renderLayer = 1;
            pivot.relativeMatrix = engine::Mat4::trs({x, 0, 0}, {}, {1, 1, 1});
            batcher.batchedSprites.push_back(pivot);
        }
        batcher.build();
        if (rails) {
            rails->push_back(&rail);
        }
    }
    return true;
}

// Moves the rails before frame n is drawn; the drawing is timed, the moving is not.
using MoveRails = std::function<void(const std::vector<engine::GameObject*>& rails, int n)>;

// warmFrames frames are drawn (and moved) before the timing starts; their share of a 60 Hz
// frame is the counter warm_share.
void renderFrame(benchmark::State& state, float tiltDegrees, const MoveRails& move = {},
                 int warmFrames = 0) {
    RenderRig rig;
    std::string why;
    std::vector<engine::GameObject*> rails;
    if (!buildScene(rig, tiltDegrees, why, &rails)) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto renderer =
        engine::Renderer::create(rig.engine(), {.headless = true, .width = 1280, .height = 720});
    if (!renderer) {
        state.SkipWithError(renderer.error().message.c_str());
        return;
    }
    rig.renderer = std::move(*renderer);
    engine::Renderer& r = *rig.renderer;
    // The first frame loads the atlas, the font and every batch mesh.
    r.render(rig.engine());
    const engine::RenderStats first = r.lastFrameStats();
    if (first.batches != 300 || first.sprites != 3 || first.texts != 1 ||
        !rig.log.texts(engine::LogLevel::Error).empty()) {
        state.SkipWithError("the scene did not draw as built (missing art?)");
        return;
    }
    int n = 0;
    double warm = 0;
    for (; n < warmFrames; ++n) {
        move(rails, n + 1);
        const auto t0 = std::chrono::steady_clock::now();
        r.render(rig.engine());
        warm += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    double seconds = 0;
    for (auto _ : state) {
        if (move) {
            move(rails, ++n);
        }
        const auto t0 = std::chrono::steady_clock::now();
        r.render(rig.engine());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double perFrame = seconds / double(state.iterations());
    // The share of a 60 Hz frame the drawing takes.
    state.counters["frame_share"] = perFrame * 60.0;
    state.counters["draw_calls"] = r.lastFrameStats().drawCalls;
    if (warmFrames > 0) {
        state.counters["warm_share"] = warm / warmFrames * 60.0;
    }
}
// Upright rails: the software renderer copies upright sprites as rectangles.
void BM_RenderFrame(benchmark::State& state) {
    renderFrame(state, 0);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// Rails turned by up to 15 degrees either way: the software renderer fills turned sprites
// pixel by pixel, several times slower than rectangle copies. A shipped bridge has a handful of
// elements, so a level's frame hardly shows it; 300 turned rails do.
void BM_RenderFrameTiltedRails(benchmark::State& state) {
    renderFrame(state, 15);
}
BENCHMARK(BM_RenderFrameTiltedRails)->Unit(benchmark::kMillisecond);

// The tilted rails as a bridge moves them in a run: every frame each one turns a little and
// sags by a fraction of a pixel, swinging around its tilt by up to kSwingDegrees either way
// once every kSwingFrames, each out of step with its neighbours; none holds still for two
// frames. The first swing is drawn before the timing (its share is warm_share); frame_share is
// the bridge swinging on.
void BM_RenderFrameRunMode(benchmark::State& state) {
    constexpr float kSwingDegrees = 1.5f;
    constexpr float kSagMetres = 0.02f;  // 2 pixels at this zoom
    constexpr int kSwingFrames = 60;
    std::vector<engine::Vec3> at;
    std::vector<float> tilt;
    renderFrame(
        state, 15,
        [&](const std::vector<engine::GameObject*>& rails, int n) {
            if (at.empty()) {
                for (engine::GameObject* r : rails) {
                    at.push_back(r->localPosition());
                    tilt.push_back(r->localEulerAngles().z);
                }
            }
            for (size_t i = 0; i < rails.size(); ++i) {
                const float phase = float(n) * 6.2831853f / kSwingFrames + float(i) * 0.7f;
                rails[i]->setLocalPosition(at[i] +
                                           engine::Vec3{0, kSagMetres * std::sin(phase), 0});
                rails[i]->setLocalEulerAngles({0, 0, tilt[i] + kSwingDegrees * std::sin(phase)});
            }
        },
        kSwingFrames);
}
BENCHMARK(BM_RenderFrameRunMode)->Unit(benchmark::kMillisecond);

// Components that draw nothing, as most of a level's are (bodies, colliders, joints, the game's
// own); the walk still has to tell each of them apart from what it draws.
struct QuietBase : engine::Component {};
template <int K>
struct Quiet final : QuietBase {};

template <int... K>
void addQuiet(engine::GameObject& o, int first, int types, std::integer_sequence<int, K...>) {
    using Adder = void (*)(engine::GameObject&);
    static constexpr Adder kAdders[] = {
        [](engine::GameObject& g) { g.addComponent<Quiet<K>>(); }...};
    for (int k = 0; k < 6; ++k) {
        kAdders[(first + k) % types](o);
    }
}

// The walk over the world alone: 1000 objects of six components each that draw nothing, of
// range(0) types in all (a level has a few dozen), under a camera on a tiny screen, so the
// frame is the walk that gathers what to draw.
void BM_RenderGather(benchmark::State& state) {
    const int types = int(state.range(0));
    RenderRig rig;
    const char* scene = R"({"objects": [
      {"name": "Camera", "position": [0, 0, -10], "components": [
        {"type": "Camera"}, {"type": "ToolkitCamera", "pixelsPerMeter": 100}]}]})";
    if (engine::Status s = rig.engine().loadSceneFromText(scene, "bench", "Bench"); !s) {
        state.SkipWithError(s.error().message.c_str());
        return;
    }
    for (int i = 0; i < 1000; ++i) {
        addQuiet(rig.engine().world().createObject("Element"), i * 6, types,
                 std::make_integer_sequence<int, 32>{});
    }
    auto renderer =
        engine::Renderer::create(rig.engine(), {.headless = true, .width = 16, .height = 16});
    if (!renderer) {
        state.SkipWithError(renderer.error().message.c_str());
        return;
    }
    rig.renderer = std::move(*renderer);
    rig.renderer->render(rig.engine());
    for (auto _ : state) {
        rig.renderer->render(rig.engine());
    }
    state.counters["components"] = 6000;
}
BENCHMARK(BM_RenderGather)->Arg(6)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
