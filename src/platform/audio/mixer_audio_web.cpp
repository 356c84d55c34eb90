#include "platform/audio/mixer_audio_platform.h"

namespace engine::platform {

// A page has to be fetched, so the web build ships its sounds as Ogg Vorbis (cmake/web.cmake
// encodes them), a tenth of the WAV's size; the web build's SDL_mixer reads them with its own
// stb_vorbis.
std::string_view clipSuffix() {
    return ".ogg";
}

}  // namespace engine::platform
