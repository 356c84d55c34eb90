#pragma once
// A player's bridge as it is kept in the settings store, one entry per level, in the format
// of the solution files: {"strokes": [{"kind": "Rail"|"Prop"|"Rope", "from": [x, y],
// "to": [x, y]}, …]} in world units, in the order the elements were placed.

#include <string>
#include <string_view>
#include <vector>

#include "constructions/bridge.h"
#include "platform/core/math.h"
#include "platform/core/result.h"

using DesignStroke = Stroke;

// The store key of level n's design: "Design<n>".
std::string designKey(int levelNumber);
// The stored text of a design.
std::string writeDesign(const std::vector<DesignStroke>& strokes);
// Reads a stored design; an error names label (the store key and where the store lives) and
// the place in the text. Only element strokes are taken: a design keeps no removals.
engine::Result<std::vector<DesignStroke>> parseDesign(std::string_view text,
                                                      const std::string& label);
