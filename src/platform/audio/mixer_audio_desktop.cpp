/*
 * Gives desktop builds the WAV ending that a clip name resolves to.
 */
#include "platform/audio/mixer_audio_platform.h"

namespace engine::platform {

std::string_view clipSuffix() {
    return ".wav";
}

}  // namespace engine::platform
