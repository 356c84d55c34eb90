#pragma once
// What the mixer does differently in a browser: mixer_audio_desktop.cpp and
// mixer_audio_web.cpp, one of them built.

#include <string_view>

namespace engine::platform {

// The file ending a clip name stands for.
std::string_view clipSuffix();

}  // namespace engine::platform
