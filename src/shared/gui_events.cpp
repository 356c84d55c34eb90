/*
 * Maps each GUIEvents value to its broadcast name by indexing one static table.
 */
#include "shared/gui_events.h"

namespace GameEvents {

const std::vector<std::string>& eventNames() {
    // Must follow the enum's order: value 7 has to find "RestartLevel".
    static const std::vector<std::string> kNames{
        "ShowLevelComplete", "HideLevelComplete",  "ShowInGame",
        "HideInGame",        "ShowLevelInterface", "HideLevelInterface",
        "MainMenuScene",     "RestartLevel",       "NextLevel"};
    return kNames;
}

std::string_view eventName(GUIEvents e) {
    const auto& names = eventNames();
    // A negative value becomes a huge index, so the one bound check covers it too.
    size_t i = static_cast<size_t>(e);
    return i < names.size() ? std::string_view(names[i]) : std::string_view();
}

}  // namespace GameEvents
