#include "app/game_app.h"

#include <chrono>
#include <cstdio>

#include "platform/app/paths.h"
#include "platform/audio/mixer_audio.h"
#include "platform/devaids/overlay.h"
#include "platform/register_platform.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "register_game.h"
#include "shared/store_keys.h"

namespace {

// The settings store with the player's kept designs ("Design…" keys) hidden: they read as
// absent and writes to them are dropped, so a scripted bridge neither sees nor replaces them.
class WithoutDesigns final : public engine::SettingsStore {
  public:
    explicit WithoutDesigns(engine::SettingsStore& inner) : inner_(inner) {}
    bool hasKey(std::string_view key) const override { return !design(key) && inner_.hasKey(key); }
    int getInt(std::string_view key, int fallback) const override {
        return design(key) ? fallback : inner_.getInt(key, fallback);
    }
    std::string getString(std::string_view key, std::string_view fallback) const override {
        return design(key) ? std::string(fallback) : inner_.getString(key, fallback);
    }
    void setInt(std::string_view key, int value) override {
        if (!design(key)) {
            inner_.setInt(key, value);
        }
    }
    void setString(std::string_view key, std::string_view value) override {
        if (!design(key)) {
            inner_.setString(key, value);
        }
    }
    void deleteKey(std::string_view key) override {
        if (!design(key)) {
            inner_.deleteKey(key);
        }
    }
    int raiseInt(std::string_view key, int value, int ceiling) override {
        return design(key) ? value : inner_.raiseInt(key, value, ceiling);
    }
    int addInt(std::string_view key, int delta) override {
        return design(key) ? delta : inner_.addInt(key, delta);
    }
    // A design write is dropped as if it had been stored.
    bool replaceString(std::string_view key, std::optional<std::string_view> expected,
                       std::optional<std::string_view> value) override {
        return design(key) || inner_.replaceString(key, expected, value);
    }
    bool holdsOtherType(std::string_view key) const override {
        return !design(key) && inner_.holdsOtherType(key);
    }
    void moveKey(std::string_view from, std::string_view to) override {
        if (!design(from) && !design(to)) {
            inner_.moveKey(from, to);
        }
    }
    void flushPending() override { inner_.flushPending(); }
    void batch(const std::function<void()>& writes) override { inner_.batch(writes); }
    std::string location() const override { return inner_.location(); }

  private:
    static bool design(std::string_view key) { return key.starts_with(kDesignKeyPrefix); }
    engine::SettingsStore& inner_;
};

}  // namespace

// Tries the settings store's waiting writes (another program held the file locked) again about
// once a second, without waiting for the lock. The clock is read only while writes wait.
class GameApp::StoreRetry final : public engine::EngineSystem {
  public:
    explicit StoreRetry(engine::SqliteSettingsStore& store) : store_(store) {}
    void beginFrame(engine::Engine&) override {
        if (!store_.hasPending()) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ >= std::chrono::seconds(1)) {
            last_ = now;
            store_.tryFlushPending();
        }
    }

  private:
    engine::SqliteSettingsStore& store_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

namespace {
constexpr const char* kFreeApplicationId = "com.Tarrowby.Quillmarshs.Free";
constexpr const char* kProApplicationId = "com.Tarrowby.Quillmarshs.Pro";
}  // namespace

GameApp::GameApp(const GameOptions& options)
    : log_(options.logOnStderr ? engine::ConsoleLog::Streams::StderrOnly
                               : engine::ConsoleLog::Streams::BySeverity) {
    log_.setMinimumLevel(options.logLevel);
    if (options.sound) {
        audio_ = engine::MixerAudio::open(options.assetDir, log_);
    } else {
        audio_ = std::make_unique<engine::SilentAudio>();
    }
    std::filesystem::path file = engine::dataDir(options.dataDir) / "settings.db";
    if (auto sqlite = engine::SqliteSettingsStore::open(file, log_)) {
        storeRetry_ = std::make_unique<StoreRetry>(*sqlite);
        store_ = std::move(sqlite);
        storePath_ = file;
    } else {
        // The game still runs; progress just is not kept past this run.
        log_.error("settings store " + file.string() +
                   " cannot be opened; settings last for this run only");
        store_ = std::make_unique<engine::MemorySettingsStore>();
    }
    if (!options.keepDesigns) {
        view_ = std::make_unique<WithoutDesigns>(*store_);
    }
    engine::SettingsStore& seen = view_ ? *view_ : *store_;
    const char* applicationId = options.proEdition ? kProApplicationId : kFreeApplicationId;
    engine::ServiceSettings links =
        engine::loadServiceSettings(engine::Resources(options.assetDir), log_);
    if (options.display == GameOptions::Display::Window) {
        app_ = std::make_unique<engine::DesktopAppServices>(applicationId, log_, std::move(links));
        app_->overrideLanguage(options.language);
    } else {
        std::function<void(const std::string&)> print = options.printLine;
        if (!print) {
            print = [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            };
        }
        app_ = std::make_unique<engine::HeadlessAppServices>(applicationId, log_, std::move(links),
                                                             std::move(print));
        app_->overrideLanguage(options.language);
    }
    app_->setOffline(options.offline);
    app_->setPageRoot(options.assetDir);
    registerPlatformComponents(registry_);
    registerGameComponents(registry_);
    host_ = std::make_unique<engine::EngineHost>(
        registry_, options.assetDir, engine::EngineServices{log_, seen, *app_, *audio_});
    if (storeRetry_) {
        host_->addSystem(storeRetry_.get());
    }
    if (!options.proEdition) {
        ads_ = std::make_unique<engine::HouseAds>(log_, *app_, options.ads);
        // Without a window frames pass as fast as the machine runs them: the ads keep the game's
        // time, so a run with ads plays the same on every machine, drawn or not.
        if (options.display != GameOptions::Display::Window) {
            ads_->runOnGameTime();
        }
        host_->addSystem(ads_.get());
    }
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
        app->window_ =
            std::make_unique<engine::WindowSystem>(app->engine(), *app->renderer_, *app->audio_);
        app->host_->addSystem(&app->window_->input());
        // The fullscreen button does what F11 does.
        app->app_->setFullscreenToggle(
            [renderer = app->renderer_.get()] { renderer->toggleFullscreen(); });
    }
    // Last, so the frame draws what physics and input made of it.
    app->host_->addSystem(app->renderer_.get());
    if (options.overlay) {
        engine::showPerformanceOverlay(app->engine(), true);
    }
    return app;
}

// The host goes first (its members are declared last): objects, then the systems leave the
// engine, then the engine; the renderer, the window and the sound after it.
GameApp::~GameApp() = default;

// Both sources are read afresh on each call, and either one is enough.
bool GameApp::quitRequested() const {
    return host_->engine().quitRequested() || app_->quitRequested();
}
