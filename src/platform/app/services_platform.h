#pragma once
// What the application services do differently in a browser: services_desktop.cpp and
// services_web.cpp, one of them built. Each also defines DesktopAppServices::canQuit,
// canToggleFullscreen and toggleFullscreen.

namespace engine::platform {

// Whether the device has a network up (before --offline has its say).
bool networkReachable();

}  // namespace engine::platform
