#pragma once
// Registers the building editor's components with the data registry.

#include "platform/data/registry.h"

void registerEditorComponents(engine::Registry& registry);
