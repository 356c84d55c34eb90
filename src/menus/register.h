#pragma once

#include "platform/data/registry.h"

// Registers the main menu's component types.
void registerMenuComponents(engine::Registry& registry);
