#include "app/game_app.h"

#include "platform/app/paths.h"
#include "platform/audio/mixer_audio.h"
#include "platform/input/sdl_input.h"
#include "platform/register_platform.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "register_game.h"

namespace {
constexpr const char* kApplicationId = "com.Tarrowby.Quillmarshs.Free";
}

GameApp::GameApp(const GameOptions& options) {
    if (options.sound) {
        audio_ = engine::MixerAudio::open(options.assetDir, log_);
    } else {
        audio_ = std::make_unique<engine::SilentAudio>();
    }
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
        registry_, options.assetDir, engine::EngineServices{log_, *store_, *app_, *audio_});
    physics2d_ = std::make_unique<engine::Physics2D>(*engine_);
    physics3d_ = std::make_unique<engine::Physics3D>(*engine_);
    engine_->addSystem(physics2d_.get());
    engine_->addSystem(physics3d_.get());
}

engine::Result<std::unique_ptr<GameApp>> GameApp::create(const GameOptions& options) {
    std::unique_ptr<GameApp> app(new GameApp(options));
    if (options.display == GameOptions::Display::None) {
        return app;
    }
    engine::RenderOptions render;
    render.headless = options.display == GameOptions::Display::Headless;
    render.width = options.width;
    render.height = options.height;
    auto renderer = engine::Renderer::create(app->engine(), render);
    if (!renderer) {
        return renderer.error();
    }
    app->renderer_ = std::move(*renderer);
    if (options.display == GameOptions::Display::Window) {
        // The drawable size stands in for the window's until its first window event.
        const engine::Vec2 size = app->renderer_->screenSize();
        app->input_ =
            std::make_unique<engine::SdlInput>(static_cast<int>(size.x), static_cast<int>(size.y));
        app->engine_->addSystem(app->input_.get());
    }
    // Last, so the frame draws what physics and input made of it.
    app->engine_->addSystem(app->renderer_.get());
    return app;
}

GameApp::~GameApp() {
    // Objects go first, while the physics worlds, the renderer and the sound their components
    // use still exist; the systems leave the engine before they go.
    engine_->destroyAllObjects();
    if (renderer_) {
        engine_->removeSystem(renderer_.get());
    }
    if (input_) {
        engine_->removeSystem(input_.get());
    }
    renderer_.reset();
    input_.reset();
    engine_->removeSystem(physics3d_.get());
    engine_->removeSystem(physics2d_.get());
    physics3d_.reset();
    physics2d_.reset();
    engine_.reset();
    audio_.reset();
}

bool GameApp::quitRequested() const {
    return engine_->quitRequested() || app_->quitRequested();
}
