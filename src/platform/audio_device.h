// The audio device: what makes the engine's clips heard. The windowed backend mixes voices to the
// speakers; headless runs use a silent device.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

/// Identifies one playing voice on a device; 0 means none.
using VoiceId = std::uint64_t;

/// What makes sources heard: the windowed backend mixes voices to the speakers; headless runs
/// use a silent device.
///
/// Backend contract: every call comes from the main thread. `play` starts `clip` from its
/// beginning at `volume` (0 to 1), looping when asked, and returns a non-zero id, or 0 when it
/// cannot play (no free channel, no audio output); it keeps the clip alive while the voice
/// plays. `setVolume` and `stop` on an unknown or finished id do nothing. A voice that reaches
/// the end of a non-looping clip ends by itself. The device never calls back into the game.
class AudioDevice {
public:
    /// Stops every voice.
    virtual ~AudioDevice() = default;
    /// Starts a voice; returns its id, or 0 when it could not start.
    virtual VoiceId play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) = 0;
    /// Changes a voice's volume (0 to 1).
    virtual void setVolume(VoiceId voice, float volume) = 0;
    /// Stops a voice at once.
    virtual void stop(VoiceId voice) = 0;
};

}  // namespace engine
