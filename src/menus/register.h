#pragma once

#include "platform/data/registry.h"

// Registers the menus' components (and the localised texts') with the data registry.
void registerMenuComponents(engine::Registry& registry);
