#pragma once
// Every component type of the game, registered for scene files and event lists.

#include "platform/data/registry.h"

void registerGameComponents(engine::Registry& registry);
