// HeadlessAudioDevice: records the requests of the audio sources instead of playing them, keeping
// only the latest ones so that a run of any length holds the same memory.
#include "engine/media/headless_audio_device.h"

#include <algorithm>

namespace engine {

VoiceId HeadlessAudioDevice::play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    const VoiceId id = next_++;
    record({"play", id, clip ? clip->name() : std::string(), volume, loop});
    if (open_.size() >= kVoices) {
        auto oldest = std::find_if(open_.begin(), open_.end(), [](const OpenVoice& v) { return !v.loop; });
        open_.erase(oldest != open_.end() ? oldest : open_.begin());
    }
    open_.push_back({id, loop});
    return id;
}

void HeadlessAudioDevice::setVolume(VoiceId voice, float volume) { record({"volume", voice, {}, volume, false}); }

void HeadlessAudioDevice::stop(VoiceId voice) {
    record({"stop", voice, {}, 0, false});
    std::erase_if(open_, [voice](const OpenVoice& v) { return v.id == voice; });
}

void HeadlessAudioDevice::record(Request request) {
    ++requestCount_;
    if (requests_.size() >= kKeptRequests) requests_.pop_front();
    requests_.push_back(std::move(request));
}

}  // namespace engine
