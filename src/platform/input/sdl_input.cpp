#include "platform/input/sdl_input_backend.h"

#include <SDL.h>

namespace engine {

SdlInput::SdlInput(int windowWidth, int windowHeight) {
    setWindowSize(windowWidth, windowHeight);
}

void SdlInput::setWindowSize(int width, int height) {
    setScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

void SdlInput::feed(const SDL_Event& event) {
    const Vec2 size = currentScreenSize();
    // A mouse position names a pixel, so the top row (0) becomes the row height - 1; a finger
    // position is a point in [0, 1], so the top edge (0) becomes height.
    auto mousePixel = [&](Sint32 x, Sint32 y) {
        return Vec2{static_cast<float>(x), size.y - 1 - static_cast<float>(y)};
    };
    auto fingerPixel = [&](const SDL_TouchFingerEvent& f) {
        return Vec2{f.x * size.x, (1 - f.y) * size.y};
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            // SDL repeats every touch as a mouse event; the fingers already drive the pointer.
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) {
                return;
            }
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                mousePress(mousePixel(b.x, b.y));
            } else {
                mouseRelease(mousePixel(b.x, b.y));
            }
            return;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                mouseMove(mousePixel(event.motion.x, event.motion.y));
            }
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            // The other way round too: with SDL_HINT_MOUSE_TOUCH_EVENTS a click is also a touch.
            if (f.touchId == SDL_MOUSE_TOUCHID) {
                return;
            }
            const FingerKey key{f.touchId, f.fingerId};
            if (event.type == SDL_FINGERDOWN) {
                fingerDown(key, fingerPixel(f));
            } else if (event.type == SDL_FINGERMOTION) {
                fingerMove(key, fingerPixel(f));
            } else {
                fingerUp(key, fingerPixel(f));
            }
            return;
        }
        case SDL_MOUSEWHEEL: {
            // Touchpads scroll in fractions of a notch; some mice report the axis flipped.
            float y = event.wheel.preciseY;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                y = -y;
            }
            if (event.wheel.which != SDL_TOUCH_MOUSEID && y != 0) {
                wheelTurn(y);
            }
            return;
        }
        case SDL_KEYDOWN: {
            // A held key repeats; one press opens or closes the menu once.
            const SDL_Keysym& k = event.key.keysym;
            const bool back = k.scancode == SDL_SCANCODE_ESCAPE ||
                              k.scancode == SDL_SCANCODE_AC_BACK || k.sym == SDLK_AC_BACK;
            if (back && !event.key.repeat) {
                backPress();
            }
            const bool ctrl = (k.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
            const bool shift = (k.mod & KMOD_SHIFT) != 0;
            if (ctrl && !event.key.repeat) {
                if (k.sym == SDLK_z) {
                    shift ? redoPress() : undoPress();
                } else if (k.sym == SDLK_y) {
                    redoPress();
                }
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                setWindowSize(event.window.data1, event.window.data2);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                releaseAll();
            }
            return;
        default:
            return;
    }
}

}  // namespace engine
