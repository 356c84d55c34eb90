#pragma once
// Wiring an engine the way every process does (the game, the command line, the tests): the
// engine over a registry and its services, both physics worlds as systems, and the teardown
// in the one safe order (objects first, while the systems their components use still exist;
// then the systems leave the engine; then the engine).

#include <filesystem>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"

namespace engine {

class EngineHost {
  public:
    // registry and services are not owned and must outlive the host. withPhysics false leaves
    // both physics worlds out (for code that must cope without them).
    EngineHost(const Registry& registry, std::filesystem::path resourceRoot,
               EngineServices services, bool withPhysics = true);
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    Engine& engine() { return *engine_; }
    // The physics worlds; null when the host was made without physics.
    Physics2D* physics2d() { return physics2d_.get(); }
    Physics3D* physics3d() { return physics3d_.get(); }

    // Adds a system the caller owns (input, a renderer) after the ones already added; it is
    // removed from the engine, in reverse order of adding, after the objects are destroyed and
    // before the host goes. It must outlive the host or be removed with removeSystem first.
    void addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);

  private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Physics2D> physics2d_;
    std::unique_ptr<Physics3D> physics3d_;
    std::vector<EngineSystem*> added_;
};

}  // namespace engine
