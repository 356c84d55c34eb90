#pragma once
// What the application services do differently in a browser: services_desktop.cpp and
// services_web.cpp, one of them built. Each also defines DesktopAppServices::canQuit,
// canToggleFullscreen and toggleFullscreen.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::platform {

// Whether the device has a network up (before --offline has its say).
bool networkReachable();

// The address that opens a shipped page (shippedPage) of the resource root: a file address on
// a desktop, nothing when the file is not there; the path itself in a browser, which takes it
// beside the page.
std::optional<std::string> pageAddress(const std::filesystem::path& root, std::string_view page);

}  // namespace engine::platform
