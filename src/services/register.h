#pragma once
// Registers the player-services components with the data registry.

#include "platform/data/registry.h"

void registerServicesComponents(engine::Registry& registry);
