#pragma once
// The game's process-level set-up: the log, the settings store in the user's
// data folder, the application services, the registry and the engine.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/store/settings_store.h"

struct GameOptions {
    std::optional<std::string> dataDir;  // --data-dir; otherwise the environment or SDL's folder
    std::filesystem::path assetDir;      // the resource root
};

class GameApp {
  public:
    explicit GameApp(const GameOptions& options);
    ~GameApp();
    engine::Engine& engine() { return *engine_; }
    // Where the settings store lives, or empty when it could not be opened.
    const std::filesystem::path& storePath() const { return storePath_; }

  private:
    engine::ConsoleLog log_;
    engine::SilentAudio audio_;  // until the mixer backend arrives
    std::unique_ptr<engine::SettingsStore> store_;
    std::filesystem::path storePath_;
    std::unique_ptr<engine::DesktopAppServices> app_;
    engine::Registry registry_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Physics2D> physics2d_;
    std::unique_ptr<engine::Physics3D> physics3d_;
};
