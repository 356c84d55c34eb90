#pragma once
// The names the level's buttons broadcast and the in-game menu, the level and
// the finish listen for. An event's name is its member's name.

#include <string>
#include <string_view>
#include <vector>

namespace GameEvents {

enum class GUIEvents {
    ShowLevelComplete = 0,
    HideLevelComplete = 1,
    ShowInGame = 2,
    HideInGame = 3,
    ShowLevelInterface = 4,
    HideLevelInterface = 5,
    MainMenuScene = 6,
    RestartLevel = 7,
    NextLevel = 8,
};

// The member's name, as broadcast.
std::string_view eventName(GUIEvents e);
// Every name in value order.
const std::vector<std::string>& eventNames();

}  // namespace GameEvents
