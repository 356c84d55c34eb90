#include "editor/register.h"

#include "editor/touch_actions.h"

void registerEditorComponents(engine::Registry& registry) {
    registry.add<TouchActions>("TouchActions");
}
