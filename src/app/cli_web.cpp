/*
 * Hands the engine and the window to the page, so a window must exist.
 */
#include "app/cli_platform.h"
#include "app/web_hooks.h"

void beforeWindowLoop(GameApp& game) {
    exposeToPage(game.engine(), *game.window());
}
