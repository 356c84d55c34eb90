/*
 * Fills one registry with the game's component types by handing it to each module's own register
 * function in turn, level first and creator last.
 */
#include "register_game.h"

#include "constructions/register.h"
#include "creator/register.h"
#include "editor/register.h"
#include "level/register.h"
#include "menus/register.h"
#include "services/register.h"

void registerGameComponents(engine::Registry& registry) {
    registerLevelComponents(registry);
    registerConstructionComponents(registry);
    registerEditorComponents(registry);
    registerMenuComponents(registry);
    registerServicesComponents(registry);
    registerCreatorComponents(registry);
}
