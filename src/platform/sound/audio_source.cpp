#include "platform/sound/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"

namespace engine {

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.resourceField("clip", &AudioSource::clip);
    t.field("loop", &AudioSource::loop);
    t.field("mute", &AudioSource::mute);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("playWhilePaused", &AudioSource::playWhilePaused);
    t.op("play", &AudioSource::play);
    t.op("stop", &AudioSource::stop);
}

float AudioSource::heardVolume() const {
    // A paused run falls silent; its sources keep playing at no volume, so a looping hum
    // comes back by itself when the run resumes.
    if (mute || (engine().gamePaused() && !playWhilePaused)) {
        return 0.0f;
    }
    return std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::play() {
    release();
    playing_ = !clip.empty();
    if (playing_) {
        sentVolume_ = heardVolume();
        handle_ = engine().audio().startSource(clip, loop, sentVolume_);
        sentPitch_ = 1;
        pushVolume();
    }
}

void AudioSource::stop() {
    release();
    playing_ = false;
}

void AudioSource::setMute(bool on) {
    mute = on;
    pushVolume();
}

void AudioSource::setVolume(float v) {
    volume = v;
    pushVolume();
}

void AudioSource::setPitch(float p) {
    pitch = p;
    pushVolume();
}

void AudioSource::pushVolume() {
    if (handle_ != 0 && heardVolume() != sentVolume_) {
        sentVolume_ = heardVolume();
        engine().audio().setSourceVolume(handle_, sentVolume_);
    }
    // A pitch that is no rate (0, negative, not a number) keeps the last one.
    if (handle_ != 0 && pitch != sentPitch_ && pitch > 0 && std::isfinite(pitch)) {
        sentPitch_ = pitch;
        engine().audio().setSourcePitch(handle_, pitch);
    }
}

void AudioSource::release() {
    if (handle_ != 0) {
        engine().audio().stopSource(handle_);
        handle_ = 0;
    }
}

void AudioSource::onStart() {
    if (playOnAwake) {
        play();
    }
}

// Scenes and event lists may write mute and volume directly rather than through the setters.
void AudioSource::onUpdate() {
    pushVolume();
}

void AudioSource::onDisabled() {
    stop();
}

void AudioSource::onDestroyed() {
    stop();
}

}  // namespace engine
