#pragma once
// The game's process-level set-up, shared by the window, `play` and `screenshot`: the log, the
// settings store in the user's data folder, the application services, the registry, the
// engine with its physics worlds, and as asked for a renderer, the window system and the
// sound device.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/house_ads.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/result.h"
#include "platform/engine/engine.h"
#include "platform/host/engine_host.h"
#include "platform/render/renderer.h"
#include "platform/store/settings_store.h"
#include "platform/window/window.h"

struct GameOptions {
    std::optional<std::string> dataDir;  // --data-dir; otherwise the environment or SDL's folder
    std::filesystem::path assetDir;      // the resource root

    enum class Display {
        None,      // no renderer: nothing is drawn
        Headless,  // drawn off screen, for screenshots
        Window,    // a resizable window, with SDL input fed from its events
    };
    Display display = Display::None;
    int width = 1280;  // pixels, for a renderer
    int height = 720;
    // The sound device; otherwise the game is silent.
    bool sound = false;
    // Log lines below this level are dropped.
    engine::LogLevel logLevel = engine::LogLevel::Info;
    // Every log line on stderr, for commands whose result is what stdout carries.
    bool logOnStderr = false;
    // False for runs that draw a bridge of their own (`play`, `screenshot --solution`): the
    // player's kept designs are neither restored into them nor overwritten by them.
    bool keepDesigns = true;
    // --overlay: the performance overlay shown from the first frame (with a renderer only).
    bool overlay = false;
    // --language: one of engine::languageNames() in place of the device's; empty for the device's.
    std::string language;
    // --ads: how the house ads load (every load fails with NoFill).
    engine::AdFill ads = engine::AdFill::Fill;
    // --edition pro: the Pro edition's application identifier and no advertising at all.
    bool proEdition = false;
    // --offline: the internet counts as unreachable.
    bool offline = false;
    // Without a window nothing is opened: each address is reported as the line
    // "open <address>" through this (standard output when unset).
    std::function<void(const std::string& line)> printLine;
};

class GameApp {
  public:
    // Sets everything up; fails only when the renderer cannot be opened (no display), with
    // SDL's reason.
    static engine::Result<std::unique_ptr<GameApp>> create(const GameOptions& options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    engine::Engine& engine() { return host_->engine(); }
    // The renderer, or nullptr without a display.
    engine::Renderer* renderer() { return renderer_.get(); }
    // The window system, or nullptr unless the display is a window.
    engine::WindowSystem* window() { return window_.get(); }
    engine::Audio& audio() { return *audio_; }
    // True once the game asked the application to end (through the engine or the services).
    bool quitRequested() const;
    // Where the settings store lives, or empty when it could not be opened.
    const std::filesystem::path& storePath() const { return storePath_; }

  private:
    explicit GameApp(const GameOptions& options);

    engine::ConsoleLog log_;
    std::unique_ptr<engine::Audio> audio_;
    std::unique_ptr<engine::SettingsStore> store_;
    // store_ as the engine sees it: without the kept designs when the options say so.
    std::unique_ptr<engine::SettingsStore> view_;
    std::filesystem::path storePath_;
    // Retries the store's waiting writes on a timer; none without the SQLite store.
    class StoreRetry;
    std::unique_ptr<StoreRetry> storeRetry_;
    std::unique_ptr<engine::DesktopAppServices> app_;  // headless without a window
    engine::Registry registry_;
    // The free edition's advertising SDK; none in the Pro edition.
    std::unique_ptr<engine::HouseAds> ads_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<engine::WindowSystem> window_;
    // Last, so it goes first: the objects and the engine before the systems they use.
    std::unique_ptr<engine::EngineHost> host_;
};
