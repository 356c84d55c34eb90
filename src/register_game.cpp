#include "register_game.h"

#include "level/register.h"

void registerGameComponents(engine::Registry& registry) {
    registerLevelComponents(registry);
}
