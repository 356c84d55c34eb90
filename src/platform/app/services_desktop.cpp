#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/app/services.h"

#include <SDL.h>
#include "platform/app/services_platform.h"

namespace engine {

namespace platform {

// Any interface other than loopback that is up counts, as a phone counts any network.
bool networkReachable() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        if (entry.path().filename() == "lo") {
            continue;
        }
        std::ifstream state(entry.path() / "operstate");
        std::string s;
        if (state >> s && (s == "up" || s == "unknown")) {
            return true;
        }
    }
    return false;
}

}  // namespace platform

bool DesktopAppServices::canQuit() {
    return true;
}

bool DesktopAppServices::canToggleFullscreen() {
    return static_cast<bool>(fullscreenToggle_);
}

void DesktopAppServices::toggleFullscreen() {
    if (fullscreenToggle_) {
        fullscreenToggle_();
    }
}

bool DesktopAppServices::copyText(std::string_view text) {
    return SDL_SetClipboardText(std::string(text).c_str()) == 0;
}

std::optional<std::string> DesktopAppServices::clipboardText() {
    if (SDL_HasClipboardText() != SDL_TRUE) {
        return std::nullopt;
    }
    char* text = SDL_GetClipboardText();
    if (!text) {
        return std::nullopt;
    }
    std::string out(text);
    SDL_free(text);
    return out;
}

}  // namespace engine
