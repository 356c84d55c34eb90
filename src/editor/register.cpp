/*
 * Ties three editor component classes to the string names the registry knows them by.
 */
#include "editor/register.h"

#include "editor/grid_hints.h"
#include "editor/run_view.h"
#include "editor/touch_actions.h"

void registerEditorComponents(engine::Registry& registry) {
    registry.add<TouchActions>("TouchActions");
    registry.add<GridHints>("GridHints");
    registry.add<RunView>("RunView");
}
