#pragma once
// What the game in a window does differently in a browser: cli_desktop.cpp and cli_web.cpp,
// one of them built.

#include "app/game_app.h"

// Just before the window's loop starts, with the scene loaded: a page gets its hooks into the
// game (web_hooks.h).
void beforeWindowLoop(GameApp& game);
