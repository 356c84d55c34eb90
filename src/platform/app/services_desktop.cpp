#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/app/services.h"
#include "platform/app/services_platform.h"
#include "platform/data/resources.h"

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

std::optional<std::string> pageAddress(const std::filesystem::path& root, std::string_view page) {
    Result<std::filesystem::path> path = Resources(root).resolve(page);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) {
        return std::nullopt;
    }
    const std::filesystem::path absolute = std::filesystem::absolute(*path, ec);
    if (ec) {
        return std::nullopt;
    }
    // Every byte outside the unreserved set and '/' escaped: a folder with a space or a '#'
    // still names the file.
    std::string address = "file://";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const unsigned char c : absolute.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            address += char(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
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

}  // namespace engine
