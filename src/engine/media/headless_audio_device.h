// The silent audio device of headless runs: it plays nothing and keeps a record of what it was
// asked, for tests and for the sim command's summary.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace engine {

/// An AudioDevice that only records. Every play is accepted (ids count up from 1).
class HeadlessAudioDevice final : public AudioDevice {
public:
    /// One request made of the device.
    struct Request {
        /// "play", "volume" or "stop".
        std::string kind;
        /// The voice concerned.
        VoiceId voice = 0;
        /// The clip's name (for "play").
        std::string clip;
        /// The volume asked for ("play" and "volume").
        float volume = 0;
        /// Whether the voice loops ("play").
        bool loop = false;
    };

    /// Records a play and returns a new id.
    VoiceId play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    /// Records a volume change.
    void setVolume(VoiceId voice, float volume) override;
    /// Records a stop.
    void stop(VoiceId voice) override;

    /// Everything asked so far, in order.
    const std::vector<Request>& requests() const { return requests_; }
    /// Voices started and not yet stopped (a finished clip still counts: the device has no clock).
    std::size_t openVoices() const { return open_.size(); }

private:
    std::vector<Request> requests_;
    std::vector<VoiceId> open_;
    VoiceId next_ = 1;
};

}  // namespace engine
