// The silent audio device of headless runs: it plays nothing and keeps a short record of what it
// was asked, for tests. What played is in the trace; the device keeps only a bounded tail of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine_api/audio.h"

namespace engine {

/// An AudioDevice that only records. Every play is accepted (ids count up from 1). It holds a
/// bounded amount however long it runs: the latest requests, and at most as many open voices as
/// a mixer has channels.
class HeadlessAudioDevice final : public AudioDevice {
public:
    /// How many of the latest requests are kept.
    static constexpr std::size_t kKeptRequests = 256;
    /// How many voices are tracked as open, as many as the windowed mixer's channels. A play
    /// beyond that forgets the oldest non-looping voice (its clip has long ended by then; the
    /// device has no clock to tell), or the oldest voice when all of them loop.
    static constexpr std::size_t kVoices = 32;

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

    /// The latest requests (at most kKeptRequests), oldest first.
    const std::deque<Request>& requests() const { return requests_; }
    /// How many requests were made in all, including those no longer kept.
    std::uint64_t requestCount() const { return requestCount_; }
    /// Voices started and not yet stopped (a finished clip still counts until it is forgotten to
    /// make room: the device has no clock).
    std::size_t openVoices() const { return open_.size(); }

private:
    struct OpenVoice {
        VoiceId id;
        bool loop;
    };
    void record(Request request);

    std::deque<Request> requests_;
    std::uint64_t requestCount_ = 0;
    std::deque<OpenVoice> open_;  // oldest first
    VoiceId next_ = 1;
};

}  // namespace engine
