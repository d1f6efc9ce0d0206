// AudioSource: the main clip and overlapping one-shots, their trace lines, and the voices
// handed to the world's audio device.
#include <algorithm>
#include <cmath>

#include "engine_api/audio.h"
#include "engine_api/world.h"

namespace engine {

namespace {
// Rounds to four decimals so the trace shows no float noise: 0.1f widened to double is about
// 0.1000000015 and comes out as 0.1.
double traced(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }
}  // namespace

// A non-finite value leaves the old volume. Sounding voices follow at once, each with its own
// scale: volume 0.8 gives a one-shot of scale 0.5 a level of 0.4.
void AudioSource::setVolume(float v) {
    if (!std::isfinite(v)) return;
    volume_ = std::clamp(v, 0.0f, 1.0f);
    prune();
    if (AudioDevice* device = world().service<AudioDevice>())
        for (const Voice& voice : voices_)
            if (voice.device) device->setVolume(voice.device, volume_ * voice.scale);
}

void AudioSource::play() {
    if (!clip_ || !isActiveAndEnabled()) return;
    // Playing again restarts the main clip; the one-shots go on.
    AudioDevice* device = world().service<AudioDevice>();
    // The predicate also silences what it erases, so no main voice is dropped from the list while
    // the device still plays it.
    std::erase_if(voices_, [device](const Voice& v) {
        if (v.oneShot) return false;
        if (device && v.device) device->stop(v.device);
        return true;
    });
    startVoice(clip_, 1, loop_, false);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    // Tested before the active check, so a missing clip is reported even on a disabled source.
    if (!clip) {
        world().log().error("PlayOneShot was called with a null AudioClip on " + name());
        return;
    }
    if (!isActiveAndEnabled()) return;
    // A non-finite scale counts as full volume.
    const float scale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 1.0f;
    startVoice(clip, scale, false, true);
}

void AudioSource::startVoice(const std::shared_ptr<AudioClip>& clip, float scale, bool looping, bool oneShot) {
    prune();
    const float volume = volume_ * scale;
    AudioDevice* device = world().service<AudioDevice>();
    // Without a device the id is 0, which the other methods take as nothing to tell the device.
    // The voice is still recorded and traced, so isPlaying() works without sound.
    const VoiceId id = device ? device->play(clip, volume, looping) : 0;
    // The end is computed from unscaled time: a 2.5 second clip begun at 10 ends at 12.5, whatever
    // the game's time scale.
    voices_.push_back({id, world().time().unscaledTime + clip->length(), looping, scale, oneShot});
    world().trace().emit("sound", {{"clip", clip->name()},
                                   {"obj", name()},
                                   {"volume", traced(volume)},
                                   {"loop", looping}});
}

void AudioSource::stop() {
    if (AudioDevice* device = world().service<AudioDevice>())
        for (const Voice& v : voices_)
            if (v.device) device->stop(v.device);
    voices_.clear();
}

// Finished voices are found by the clock alone, without asking the device. Looping voices stay
// until stop() or a restart removes them.
void AudioSource::prune() const {
    const double now = world().time().unscaledTime;
    std::erase_if(voices_, [now](const Voice& v) { return !v.looping && v.endsAt <= now; });
}

bool AudioSource::isPlaying() const {
    // Nothing removes voices as time passes, so each query must prune before it counts.
    prune();
    return !voices_.empty();
}

int AudioSource::oneShotsPlaying() const {
    prune();
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.oneShot; }));
}

void AudioSource::onEnable() {
    // Runs on every enable, not just the first, because onDisable stops all voices.
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace engine
