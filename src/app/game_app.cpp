#include "app/game_app.h"

#include "platform/app/paths.h"
#include "platform/register_platform.h"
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
    registerPlatformComponents(registry_);
    registerGameComponents(registry_);
    engine_ = std::make_unique<engine::Engine>(
        registry_, options.assetDir, engine::EngineServices{log_, *store_, *app_, audio_});
    physics2d_ = std::make_unique<engine::Physics2D>(*engine_);
    physics3d_ = std::make_unique<engine::Physics3D>(*engine_);
    engine_->addSystem(physics2d_.get());
    engine_->addSystem(physics3d_.get());
}

GameApp::~GameApp() {
    // Objects go first, while the physics worlds their components use still exist.
    engine_->destroyAllObjects();
    physics3d_.reset();
    physics2d_.reset();
    engine_.reset();
}
