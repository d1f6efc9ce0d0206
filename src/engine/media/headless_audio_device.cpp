// HeadlessAudioDevice: records the requests of the audio sources instead of playing them.
#include "engine/media/headless_audio_device.h"

#include <algorithm>

namespace engine {

VoiceId HeadlessAudioDevice::play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    const VoiceId id = next_++;
    requests_.push_back({"play", id, clip ? clip->name() : std::string(), volume, loop});
    open_.push_back(id);
    return id;
}

void HeadlessAudioDevice::setVolume(VoiceId voice, float volume) {
    requests_.push_back({"volume", voice, {}, volume, false});
}

void HeadlessAudioDevice::stop(VoiceId voice) {
    requests_.push_back({"stop", voice, {}, 0, false});
    std::erase(open_, voice);
}

}  // namespace engine
