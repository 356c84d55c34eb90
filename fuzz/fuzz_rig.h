#pragma once
// The headless engine every fuzz target feeds: every engine and game component registered, the
// shipped assets as the resource root (so scenes can place the real templates), quiet doubles
// for the services, and both physics worlds, as the game itself runs without a window.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/engine/engine.h"
#include "platform/host/engine_host.h"
#include "platform/register_platform.h"
#include "platform/store/memory_store.h"
#include "register_game.h"

namespace fuzzing {

// Drops every line: bad input logs an error per input, and millions of them would only fill
// memory.
class QuietLog final : public engine::Log {
  protected:
    void writeLine(engine::LogLevel, std::string_view) override {}
};

struct Rig {
    QuietLog log;
    engine::MemorySettingsStore store;
    engine::RecordingAppServices app;
    engine::SilentAudio audio;
    engine::Registry registry;
    std::unique_ptr<engine::EngineHost> host;

    Rig() {
        registerPlatformComponents(registry);
        registerGameComponents(registry);
        host = std::make_unique<engine::EngineHost>(registry, QM_FUZZ_ASSET_DIR,
                                                    engine::EngineServices{log, store, app, audio});
    }
    engine::Engine& engine() { return host->engine(); }

    // Runs frames of exactly one fixed step, as headless runs do.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine().frame(engine::Engine::kFixedStep);
        }
    }

    // The keys the game keeps; reset removes them.
    static constexpr std::string_view kKeys[] = {
        "Levels",        "sounds",        "music",
        "Skip",          "Level",         "Vehicle",
        "PrivacyPolicy", "5StarsCanShow", "5StarsCycleCount",
        "Design1",       "Design2",       "Design3",
        "Design4",       "Design1Bad",    "Design2Bad"};

    // Leaves nothing of the last input behind: an empty scene, and the store as at first.
    void reset() {
        (void)engine().loadSceneFromText(R"({"objects": []})", "empty", "Empty");
        frames(1);
        for (std::string_view key : kKeys) {
            store.deleteKey(key);
        }
        store.clearWrites();
        app.opened.clear();
        app.refused.clear();
    }
};

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzing
