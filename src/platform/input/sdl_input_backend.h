#pragma once
// The SDL input backend, for the window system only (platform/window): game code reads
// InputSystem. This header carries SDL's types, so only targets that link SDL can include it.
//
// It does not poll SDL. The window system owns the event loop (it also needs window and quit
// events) and hands every event it polled to feed(); the next beginFrame turns them into the
// frame's state. Mouse coordinates and the window size are in SDL's window coordinates
// (SDL_GetWindowSize), which are taken as the screen's pixels.

#include <SDL_events.h>

#include "platform/input/input.h"

namespace engine {

class SdlInput : public InputSystem {
  public:
    // The window's size in pixels at start-up; later changes arrive as window events.
    SdlInput(int windowWidth, int windowHeight);

    // Sets the window's size in pixels (needed for the y flip and for finger positions).
    void setWindowSize(int width, int height);
    // Takes one polled event; events that are not pointer, finger, back key (Escape, the
    // phone's back button) or window size and focus events are ignored, so the window system can
    // pass everything. The event is only read.
    void feed(const SDL_Event& event);
};

}  // namespace engine
