#pragma once
// The window's main loop.

#include "app/game_app.h"

// Before the window opens: keeps SDL from settling for a driver that shows nothing (offscreen,
// dummy) when no window system is reachable, so a missing display is an error the user sees.
// A driver chosen by the user through SDL_VIDEODRIVER is left alone.
void requireWindowSystem();

// Runs frames in app's window until it is closed (or the game quits): polls SDL's events into
// the input and the renderer, pauses in the background, toggles fullscreen on F11. The app must
// have been created with a window and a scene loaded.
void runWindowLoop(GameApp& app);
