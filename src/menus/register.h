#pragma once

#include "platform/data/registry.h"

// Registers the menus' component types: the main menu's and the localised texts'.
void registerMenuComponents(engine::Registry& registry);
