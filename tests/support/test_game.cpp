/*
 * Runs the engine headless for tests, one fixed step at a time. The fixture registers the
 * components and hands its own recording services to a host; a test then loads a scene and
 * advances it through frames() or seconds(). The free functions list the shipped scenes and return
 * their JSON, read from file or built from a level description.
 */
#include "support/test_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "level/level_builder.h"
#include "platform/register_platform.h"
#include "register_game.h"

namespace testing_support {

std::filesystem::path shippedAssets() {
    return QM_TEST_ASSET_DIR;
}

std::vector<std::string> shippedSceneNames() {
    std::vector<std::string> names;
    for (const char* folder : {"Scenes", "Levels"}) {
        for (const auto& entry : std::filesystem::directory_iterator(shippedAssets() / folder)) {
            const std::string stem = entry.path().stem().string();
            // Files in Levels count only when their stem starts with "Level", and a stem present
            // in both folders is listed once.
            if (entry.path().extension() == ".json" &&
                (folder == std::string("Scenes") || stem.starts_with("Level")) &&
                std::find(names.begin(), names.end(), stem) == names.end()) {
                names.push_back(stem);
            }
        }
    }
    // "Level10" gives 10 and other names 0, so those sort first and Level2 precedes Level10, which
    // plain text order would reverse.
    auto number = [](const std::string& n) {
        return n.starts_with("Level") ? std::atoi(n.c_str() + 5) : 0;
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return std::make_pair(number(a), a) < std::make_pair(number(b), b);
    });
    return names;
}

nlohmann::json shippedSceneDoc(const std::string& name) {
    const engine::Resources resources(shippedAssets());
    // An empty outer result falls through to the scene file; an inner failure becomes discarded
    // JSON.
    if (auto made = leveldata::makeLevelScene(name, resources)) {
        return *made ? nlohmann::json::parse((*made)->text)
                     : nlohmann::json(nlohmann::json::value_t::discarded);
    }
    std::ifstream in(shippedAssets() / engine::Resources::scenePath(name));
    // With exceptions off, a missing or malformed file yields a discarded value instead of
    // throwing.
    return nlohmann::json::parse(in, nullptr, false);
}

TestGame::TestGame(std::filesystem::path assetRoot, bool withPhysics, engine::Audio* heard) {
    registerPlatformComponents(registry);
    registerGameComponents(registry);
    host_ = std::make_unique<engine::EngineHost>(
        registry, std::move(assetRoot),
        engine::EngineServices{log, store, app, heard ? *heard : audio}, withPhysics);
}

// host_ is declared last, so it is destroyed before the services and registry it was given.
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
    // The small slack absorbs rounding: 60 steps summing to just under 1.0 must not cause a 61st
    // frame.
    const double until = engine().time() + s - 1e-9;
    while (engine().time() < until) {
        engine().frame(engine::Engine::kFixedStep);
    }
}

}  // namespace testing_support
