#pragma once
// Every engine component type (physics, toolkit) registered for scene files.

#include "platform/data/registry.h"

void registerPlatformComponents(engine::Registry& registry);
