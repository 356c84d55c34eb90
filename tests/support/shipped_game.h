#pragma once
// The options of the game as it ships, without a display, keeping its store in dataDir and its
// log on stderr: what the tests that run the whole game (house ads, the store's timer) start.

#include <filesystem>

#include "app/game_app.h"
#include "support/test_game.h"

namespace testing_support {

inline GameOptions shippedGameOptions(const std::filesystem::path& dataDir) {
    GameOptions options;
    options.assetDir = shippedAssets();
    options.dataDir = dataDir.string();
    options.logOnStderr = true;
    return options;
}

}  // namespace testing_support
