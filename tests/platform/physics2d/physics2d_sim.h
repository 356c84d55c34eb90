#pragma once
// A headless game with the 2D physics added, and a probe for the physics callbacks.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "support/test_game.h"

namespace physics2d_test {

struct Sim {
    explicit Sim(std::filesystem::path assets = testing_support::shippedAssets())
        : game(std::move(assets)) {}

    engine::GameObject* obj(std::string_view name) { return game.find(name); }
    template <class T>
    T* get(std::string_view name) {
        return game.component<T>(name);
    }
    // An error line that names the object (in quotes) and contains text.
    bool logged(std::string_view object, std::string_view text) const {
        const std::string quoted = "\"" + std::string(object) + "\"";
        for (const std::string& line : game.log.texts(engine::LogLevel::Error)) {
            if (line.find(quoted) != std::string::npos && line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string errors() const {
        std::string all;
        for (const std::string& line : game.log.texts(engine::LogLevel::Error)) {
            all += line + "\n";
        }
        return all;
    }

    testing_support::TestGame game;
    engine::Physics2D& physics = game.physics2d();
};

// Records the physics callbacks its object gets; the hooks run inside them.
class Probe : public engine::Component {
  public:
    std::vector<engine::ComponentId> triggers;
    std::vector<engine::ComponentId> breaks;
    std::function<void(engine::ComponentId)> onTrigger;
    std::function<void(engine::ComponentId)> onBreak;

    void onTriggerEntered(engine::ComponentId other) override {
        triggers.push_back(other);
        if (onTrigger) {
            onTrigger(other);
        }
    }
    void onJointBroken(engine::ComponentId joint) override {
        breaks.push_back(joint);
        if (onBreak) {
            onBreak(joint);
        }
    }
};

inline float distance(engine::Vec2 a, engine::Vec2 b) {
    return (a - b).length();
}

}  // namespace physics2d_test
