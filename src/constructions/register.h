#pragma once
// Registers the bridge-construction components with the data registry.

#include "platform/data/registry.h"

void registerConstructionComponents(engine::Registry& registry);
