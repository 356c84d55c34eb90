#include <emscripten.h>

#include <string>

#include "platform/app/services.h"
#include "platform/app/services_platform.h"

namespace engine {

namespace platform {

// A page sees no network interfaces; the browser says whether it is online.
bool networkReachable() {
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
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

// The browser's clipboard takes text only from a page the player is using, and gives it back
// only through a promise: a copy goes through navigator.clipboard, and a paste reads what the
// page last received (Module.qmPasted, set by the page's paste handler, web/index.html).
bool DesktopAppServices::copyText(std::string_view text) {
    const std::string copy(text);
    return EM_ASM_INT(
               {
                   if (!navigator.clipboard || !navigator.clipboard.writeText)
                       return 0;
                   navigator.clipboard.writeText(UTF8ToString($0)).catch(function(){});
                   return 1;
               },
               copy.c_str()) != 0;
}

std::optional<std::string> DesktopAppServices::clipboardText() {
    const int bytes = EM_ASM_INT({
        var t = Module.qmPasted;
        return typeof t == "string" ? lengthBytesUTF8(t) : -1;
    });
    if (bytes < 0) {
        return std::nullopt;
    }
    std::string out(static_cast<size_t>(bytes) + 1, '\0');
    EM_ASM({ stringToUTF8(Module.qmPasted, $0, $1); }, out.data(), bytes + 1);
    out.resize(static_cast<size_t>(bytes));
    return out;
}

}  // namespace engine
