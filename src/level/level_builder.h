#pragma once
// A level as data: its description (docs/level-format.md: backdrop, ground pieces, platforms,
// big pivots, spawn, finish, bounds, allowances, vehicle, par, tip) and the scene it makes with
// the one template every level shares (Levels/Template.json: the controls, the panels, the run
// view, the rate window…). Loading the scene "LevelN" builds it from Levels/LevelN.json when
// that file is there; a scene file Scenes/LevelN.json still loads otherwise.
//
// A description may come from anyone (a share code): every value is checked against the
// limits below before anything is built, and the scene it makes goes through the scene
// loader's own checks.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"
#include "platform/data/registry.h"
#include "platform/data/resources.h"

namespace leveldata {

// The format this game reads and writes.
inline constexpr int kFormat = 1;
// Limits on one description. The shipped ones hold under 1 KB, 6 pivots and 5 pieces.
inline constexpr size_t kMaxDescriptionBytes = size_t(64) << 10;
inline constexpr int kMaxNesting = 8;  // arrays and objects within each other
inline constexpr size_t kMaxPivots = 64;
inline constexpr size_t kMaxPieces = 64;
inline constexpr size_t kMaxNameBytes = 64;
inline constexpr double kMaxCoordinate = 500;  // |x| and |y| of any point, world units
inline constexpr double kMaxPieceSize = 20;    // a platform's or ledge's width or height
// The bounds' width and height; every point of the level lies within them, every piece
// meets them.
inline constexpr double kMaxLevelWidth = 200;
inline constexpr double kMaxLevelHeight = 100;
inline constexpr int kMaxAllowance = 99;
inline constexpr int kMaxLevelNumber = 9999;

// The description file of a level scene: "Levels/" + name + ".json".
std::string descriptionPath(std::string_view sceneName);
inline constexpr const char* kTemplatePath = "Levels/Template.json";

// The deepest nesting of arrays and objects in JSON text (strings skipped), counted without
// parsing, so a hostile text of a million brackets is refused before a parser recurses.
int jsonNesting(std::string_view text);

// Reads and checks a description; label names it in errors, with the JSON pointer of the place.
engine::Result<nlohmann::json> parseDescription(std::string_view text, const std::string& label);
// Checks a parsed description.
engine::Status checkDescription(const nlohmann::json& desc, const std::string& label);

// The scene of a checked description with the template's document (as read from
// kTemplatePath); an error names label or the template and the place.
engine::Result<nlohmann::json> buildScene(const nlohmann::json& desc, const nlohmann::json& tmpl,
                                          const std::string& label);
// The same, reading the template from the resource root.
engine::Result<nlohmann::json> buildScene(const nlohmann::json& desc,
                                          const engine::Resources& resources,
                                          const std::string& label);

// The scene maker the game registers (Registry::setSceneMaker): a scene whose description
// file exists is built from it; any other is left to the scene files.
std::optional<engine::Result<engine::Registry::MadeScene>> makeLevelScene(
    std::string_view name, const engine::Resources& resources);

}  // namespace leveldata
