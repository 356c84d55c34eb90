/*
 * Builds an engine, optionally registers both physics worlds with it, and takes everything apart
 * in a fixed order. The engine keeps plain pointers to its systems, so each one is unregistered
 * before it can be destroyed here.
 */
#include "platform/host/engine_host.h"

#include <algorithm>

namespace engine {

EngineHost::EngineHost(const Registry& registry, std::filesystem::path resourceRoot,
                       EngineServices services, bool withPhysics)
    : engine_(std::make_unique<Engine>(registry, std::move(resourceRoot), services)) {
    if (withPhysics) {
        physics2d_ = std::make_unique<Physics2D>(*engine_);
        physics3d_ = std::make_unique<Physics3D>(*engine_);
        engine_->addSystem(physics2d_.get());
        engine_->addSystem(physics3d_.get());
    }
}

EngineHost::~EngineHost() {
    engine_->destroyAllObjects();
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
        engine_->removeSystem(*it);
    }
    // Both worlds are created together, so testing one covers both.
    if (physics3d_) {
        engine_->removeSystem(physics3d_.get());
        engine_->removeSystem(physics2d_.get());
    }
    physics3d_.reset();
    physics2d_.reset();
    engine_.reset();
}

void EngineHost::addSystem(EngineSystem* system) {
    engine_->addSystem(system);
    added_.push_back(system);
}

void EngineHost::removeSystem(EngineSystem* system) {
    engine_->removeSystem(system);
    // Drops every copy, since adding a system twice records it here twice.
    added_.erase(std::remove(added_.begin(), added_.end(), system), added_.end());
}

}  // namespace engine
