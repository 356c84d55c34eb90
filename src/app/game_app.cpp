#include "app/game_app.h"

#include "platform/app/paths.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "register_game.h"

namespace {
constexpr const char* kApplicationId = "com.Tarrowby.Quillmarshs.Free";
}

GameApp::GameApp(const GameOptions& options) {
    std::filesystem::path file = engine::dataDir(options.dataDir) / "settings.db";
    if (auto sqlite = engine::SqliteSettingsStore::open(file, log_)) {
        store_ = std::move(sqlite);
        storePath_ = file;
    } else {
        // The game still runs; progress just is not kept past this run.
        log_.error("settings store " + file.string() +
                   " cannot be opened; settings last for this run only");
        store_ = std::make_unique<engine::MemorySettingsStore>();
    }
    app_ = std::make_unique<engine::DesktopAppServices>(kApplicationId, log_);
    registerGameComponents(registry_);
    engine_ = std::make_unique<engine::Engine>(registry_, options.assetDir,
                                               engine::EngineServices{log_, *store_, *app_, audio_});
}
