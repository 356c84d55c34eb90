#pragma once
// The headless test fixture: an engine with every engine and game component
// registered and both physics worlds,
// a recording settings store, a recording log and recording application
// services; scenes from inline JSON or from files; exact 1/60 s frames.
//
//   TestGame game;
//   game.load(R"({"objects": [{"name": "Scripts", "components": [{"type": "GlobalVars"}]}]})");
//   game.frames(3);
//   GlobalVars* g = game.component<GlobalVars>("Scripts");

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/services.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/host/engine_host.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/store/memory_store.h"

namespace testing_support {

// The shipped resource root, as copied into the build.
std::filesystem::path shippedAssets();
// Every shipped scene by name: the scene files (Scenes/*.json) and the levels built from their
// descriptions (Levels/LevelN.json), the menu first, then the levels by number.
std::vector<std::string> shippedSceneNames();
// A shipped scene's document as the game loads it (a level built from its description);
// discarded JSON when there is no such scene or it does not build.
nlohmann::json shippedSceneDoc(const std::string& name);

class TestGame {
  public:
    // An engine over the given resource root (the shipped assets by default). Store, log and
    // application services are the recording doubles below; seed the store before load().
    // withPhysics false leaves both physics worlds out (for code that must cope without them).
    // heard, when given, is the engine's sound in place of `audio` (a real mixer).
    explicit TestGame(std::filesystem::path assetRoot = shippedAssets(), bool withPhysics = true,
                      engine::Audio* heard = nullptr);
    ~TestGame();

    engine::Engine& engine() { return host_->engine(); }
    engine::World& world() { return engine().world(); }

    // Loads a scene from inline JSON now and fails the test (returning false) when it is refused.
    bool load(std::string_view json, std::string sceneName = "Test");
    // Loads a scene from inline JSON; returns the refusal's message, empty when it loaded.
    std::string tryLoad(std::string_view json, std::string sceneName = "Test");
    // Loads a shipped (or root) scene by name now; false and a test failure when refused.
    bool loadScene(std::string_view name);

    // Runs exactly n frames of 1/60 s.
    void frames(int n);
    void frame() { frames(1); }
    // Runs frames of 1/60 s until at least s more seconds of game time have passed.
    void seconds(double s);

    engine::GameObject* find(std::string_view name) { return world().find(name); }
    // The first component of type T on the active object with that name, or nullptr.
    template <class T>
    T* component(std::string_view objectName) {
        engine::GameObject* o = find(objectName);
        return o ? o->getComponent<T>() : nullptr;
    }

    engine::MemorySettingsStore store;
    engine::RecordingLog log;
    engine::RecordingAppServices app;
    engine::RecordingAudio audio;
    engine::Registry registry;

    // The physics worlds every level uses, added to the engine as systems.
    engine::Physics2D& physics2d() { return *host_->physics2d(); }
    engine::Physics3D& physics3d() { return *host_->physics3d(); }

  private:
    std::unique_ptr<engine::EngineHost> host_;
};

}  // namespace testing_support
