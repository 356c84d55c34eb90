/*
 * Tracks playback as a single flag that play() and stop() set, and registers both under names
 * beside the fields; no sound output is called from here.
 */
#include "platform/audio/audio_source.h"

namespace engine {

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.resourceField("clip", &AudioSource::clip);
    t.field("loop", &AudioSource::loop);
    t.field("mute", &AudioSource::mute);
    t.field("volume", &AudioSource::volume);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.op("play", &AudioSource::play);
    t.op("stop", &AudioSource::stop);
}

void AudioSource::play() {
    playing_ = !clip.empty();
}

void AudioSource::stop() {
    playing_ = false;
}

}  // namespace engine
