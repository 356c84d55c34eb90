#pragma once
// The components of "Create" (the player's own levels and the level editor), and the maker of
// the test-play scene.

#include "platform/data/registry.h"

void registerCreatorComponents(engine::Registry& registry);
