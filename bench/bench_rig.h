#pragma once
// The engine every benchmark runs on: quiet doubles for the services, the shipped assets, and
// the same host the game uses.

#include <functional>
#include <memory>

#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/host/engine_host.h"
#include "platform/store/memory_store.h"

struct BenchRig {
    engine::RecordingLog log;
    engine::MemorySettingsStore store;
    engine::RecordingAppServices app;
    engine::SilentAudio audio;
    engine::Registry registry;
    std::unique_ptr<engine::EngineHost> host;

    // registerTypes fills the registry before the engine is made.
    BenchRig(const std::function<void(engine::Registry&)>& registerTypes, bool withPhysics) {
        registerTypes(registry);
        host = std::make_unique<engine::EngineHost>(registry, QM_BENCH_ASSET_DIR,
                                                    engine::EngineServices{log, store, app, audio},
                                                    withPhysics);
    }
    engine::Engine& engine() { return host->engine(); }
};
