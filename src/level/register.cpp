#include "level/register.h"

#include "level/button_events.h"
#include "level/global_vars.h"
#include "level/in_game_menu.h"

void registerLevelComponents(engine::Registry& registry) {
    registry.add<GlobalVars>("GlobalVars");
    registry.add<ButtonEvents>("ButtonEvents");
    registry.add<InGameMenu>("InGameMenu");
}
