#pragma once
// Every key the game keeps in the settings store, each written here once. A stored value
// outlives the build that wrote it, so these texts never change; code reads and writes a key
// through its name here, never through a copy of the text. (The run view's stress switch,
// which nothing else touches, is its own: RunView::kStressKey.)

#include <string>

// The highest completed level number (int). A value it cannot read is kept aside under
// kProgressKey + "Bad", "Bad2", ….
inline constexpr const char* kProgressKey = "Levels";
// The two sound switches, each "True" or "False".
inline constexpr const char* kSoundsKey = "sounds";
inline constexpr const char* kMusicKey = "music";
// The skip allowance (int); nothing changes it.
inline constexpr const char* kSkipKey = "Skip";
// The level and the vehicle chosen in the menu's lists (ints): the level scene reads both.
inline constexpr const char* kLevelKey = "Level";
inline constexpr const char* kVehicleKey = "Vehicle";
// The consent to personalised advertising, "True" or "False".
inline constexpr const char* kPrivacyPolicyKey = "PrivacyPolicy";
// The rate prompt: present once it is retired; the completions it has counted (ints).
inline constexpr const char* kFiveStarsCanShowKey = "5StarsCanShow";
inline constexpr const char* kFiveStarsCycleCountKey = "5StarsCycleCount";
// Per level, followed by the level number: the player's design (a text in the solution file
// format) and the best stars earned (int, 1 to 3).
inline constexpr const char* kDesignKeyPrefix = "Design";
inline constexpr const char* kStarsKeyPrefix = "Stars";
// Per level, followed by the level number (int 1): the level was skipped, not completed. It
// opens the next level in the list; "Levels" is never raised by a skip.
inline constexpr const char* kSkippedKeyPrefix = "Skipped";
// Per vehicle, followed by the vehicle number (int 1): the menu has announced it unlocked.
inline constexpr const char* kVehicleAnnouncedKeyPrefix = "VehicleAnnounced";

// The key of level n's best stars: "Stars<n>".
inline std::string starsKey(int levelNumber) {
    std::string key = kStarsKeyPrefix;
    return key += std::to_string(levelNumber);
}

// The key of level n's skip: "Skipped<n>".
inline std::string skippedKey(int levelNumber) {
    std::string key = kSkippedKeyPrefix;
    return key += std::to_string(levelNumber);
}

// The key that vehicle n has been announced: "VehicleAnnounced<n>".
inline std::string vehicleAnnouncedKey(int vehicle) {
    std::string key = kVehicleAnnouncedKeyPrefix;
    return key += std::to_string(vehicle);
}

// The teaching tips the player has seen, so each shows once: their names separated by commas
// ("drag,prop"), a text. A value that is no such list is kept aside under kTipsKey + "Bad"
// (then "Bad2", …) and the tips show again.
inline constexpr const char* kTipsKey = "Tips";

// The player's own levels (the editor): "CreatedLevels" lists their numbers separated by commas
// ("1,4"), a text; "CreatedLevel<n>" holds level n as a JSON text {"name": …, "level": …}, its
// level a description in the level format (with a par once its author has completed it).
inline constexpr const char* kCreatedLevelsKey = "CreatedLevels";
inline constexpr const char* kCreatedLevelKeyPrefix = "CreatedLevel";
// The player's bridge on their own level n, followed by n (a text in the solution file format):
// a test-play draws it again (it plays under "Design0", as level 0) and keeps it back here.
inline constexpr const char* kCreatedDesignKeyPrefix = "CreatedDesign";
