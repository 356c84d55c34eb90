#pragma once
// Registers the level components with the data registry.

#include "platform/data/registry.h"

void registerLevelComponents(engine::Registry& registry);
