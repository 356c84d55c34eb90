#include <emscripten.h>

#include "platform/app/services.h"
#include "platform/app/services_platform.h"

namespace engine {

namespace platform {

// A page sees no network interfaces; the browser says whether it is online.
bool networkReachable() {
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}

// The page's own address resolves it: the shipped pages lie beside it (make web-package).
std::optional<std::string> pageAddress(const std::filesystem::path&, std::string_view page) {
    return std::string(page);
}

}  // namespace platform

// A page has no process of its own to end: the game stays on its menu.
bool DesktopAppServices::canQuit() {
    return false;
}

bool DesktopAppServices::canToggleFullscreen() {
    return EM_ASM_INT({
               return document.fullscreenEnabled || document.webkitFullscreenEnabled ? 1 : 0;
           }) != 0;
}

// The browser allows fullscreen only during or just after the player's tap; the page's
// qmToggleFullscreen (web/index.html) asks again on the next tap should it be refused.
void DesktopAppServices::toggleFullscreen() {
    EM_ASM({
        if (Module.qmToggleFullscreen)
            Module.qmToggleFullscreen();
    });
}

}  // namespace engine
