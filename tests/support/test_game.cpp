#include "support/test_game.h"

#include <gtest/gtest.h>

#include "platform/register_platform.h"
#include "register_game.h"

namespace testing_support {

std::filesystem::path shippedAssets() {
    return QM_TEST_ASSET_DIR;
}

TestGame::TestGame(std::filesystem::path assetRoot, bool withPhysics, engine::Audio* heard) {
    registerPlatformComponents(registry);
    registerGameComponents(registry);
    host_ = std::make_unique<engine::EngineHost>(
        registry, std::move(assetRoot),
        engine::EngineServices{log, store, app, heard ? *heard : audio}, withPhysics);
}

TestGame::~TestGame() = default;

std::string TestGame::tryLoad(std::string_view json, std::string sceneName) {
    engine::Status s = engine().loadSceneFromText(json, "inline scene", std::move(sceneName));
    return s ? std::string() : s.error().message;
}

bool TestGame::load(std::string_view json, std::string sceneName) {
    std::string err = tryLoad(json, std::move(sceneName));
    EXPECT_EQ(err, "") << "scene refused";
    return err.empty();
}

bool TestGame::loadScene(std::string_view name) {
    engine::Status s = engine().loadSceneNow(name);
    EXPECT_TRUE(s.ok()) << (s ? "" : s.error().message);
    return s.ok();
}

void TestGame::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine().frame(engine::Engine::kFixedStep);
    }
}

void TestGame::seconds(double s) {
    const double until = engine().time() + s - 1e-9;
    while (engine().time() < until) {
        engine().frame(engine::Engine::kFixedStep);
    }
}

}  // namespace testing_support
