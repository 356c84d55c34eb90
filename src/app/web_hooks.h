#pragma once
// What the web page (and its test driver) may ask the running game: the scene, where a control
// or a world point is on the page, a stored number or text. Only in the web build.

#include "platform/engine/engine.h"

// The game in the page from now on; the engine outlives the page's calls.
void exposeToPage(engine::Engine& engine);
