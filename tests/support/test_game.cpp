#include "support/test_game.h"

#include <gtest/gtest.h>

#include "platform/register_platform.h"
#include "register_game.h"

namespace testing_support {

std::filesystem::path shippedAssets() {
    return QM_TEST_ASSET_DIR;
}

TestGame::TestGame(std::filesystem::path assetRoot, bool withPhysics) {
    registerPlatformComponents(registry);
    registerGameComponents(registry);
    engine_ = std::make_unique<engine::Engine>(registry, std::move(assetRoot),
                                               engine::EngineServices{log, store, app, audio});
    if (withPhysics) {
        physics2d_ = std::make_unique<engine::Physics2D>(*engine_);
        physics3d_ = std::make_unique<engine::Physics3D>(*engine_);
        engine_->addSystem(physics2d_.get());
        engine_->addSystem(physics3d_.get());
    }
}

TestGame::~TestGame() {
    // Objects go first, while the physics worlds their components use still exist.
    engine_->destroyAllObjects();
    physics3d_.reset();
    physics2d_.reset();
    engine_.reset();
}

std::string TestGame::tryLoad(std::string_view json, std::string sceneName) {
    engine::Status s = engine_->loadSceneFromText(json, "inline scene", std::move(sceneName));
    return s ? std::string() : s.error().message;
}

bool TestGame::load(std::string_view json, std::string sceneName) {
    std::string err = tryLoad(json, std::move(sceneName));
    EXPECT_EQ(err, "") << "scene refused";
    return err.empty();
}

bool TestGame::loadScene(std::string_view name) {
    engine::Status s = engine_->loadSceneNow(name);
    EXPECT_TRUE(s.ok()) << (s ? "" : s.error().message);
    return s.ok();
}

void TestGame::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine_->frame(engine::Engine::kFixedStep);
    }
}

void TestGame::seconds(double s) {
    const double until = engine_->time() + s - 1e-9;
    while (engine_->time() < until) {
        engine_->frame(engine::Engine::kFixedStep);
    }
}

}  // namespace testing_support
