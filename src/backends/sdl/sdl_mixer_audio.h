// Sound through SDL2_mixer: the mixer runs in the format the game's clips are made in, so they
// play from their own samples (a clip of another format is converted once); each voice on a
// mixer channel with its own volume, one-shots overlapping, loops for music.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine_api/audio.h"
#include "engine_api/log.h"

struct Mix_Chunk;

namespace backends::sdl {

/// The windowed game's AudioDevice (see audio.h for the contract). When no audio output can be
/// opened it logs one line and every play returns 0, so the game runs on silently.
class SdlMixerAudio final : public engine::AudioDevice {
public:
    /// Mixer channels, i.e. voices that can sound at once.
    static constexpr int kChannels = 32;
    /// The mixer's format: that of the game's generated clips (float samples, mono, 22,050 Hz).
    static constexpr int kMixRate = 22050;
    static constexpr int kMixChannels = 1;

    /// Opens the audio output now.
    explicit SdlMixerAudio(engine::Log& log);
    /// Tells the constructor to leave the output closed until `open` or the first `play`.
    struct Deferred {};
    /// An output that opens later: probing the sound drivers can take a tenth of a second,
    /// which the first picture need not wait for.
    SdlMixerAudio(engine::Log& log, Deferred);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    engine::VoiceId play(std::shared_ptr<const engine::AudioClip> clip, float volume, bool loop) override;
    void setVolume(engine::VoiceId voice, float volume) override;
    void stop(engine::VoiceId voice) override;

    /// Opens the audio output unless that was tried already; a failure is logged once and
    /// the device stays silent.
    void open();
    /// True when an audio output is open.
    bool isOpen() const { return open_; }
    /// True while the voice is sounding.
    bool isPlaying(engine::VoiceId voice) const;
    /// The voice's volume on the mixer's scale, 0 to 128; −1 for a voice not sounding.
    int mixerVolume(engine::VoiceId voice) const;
    /// Voices sounding now.
    int voicesPlaying() const;

private:
    struct Chunk {
        std::weak_ptr<const engine::AudioClip> clip;
        std::vector<std::uint8_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        engine::VoiceId id = 0;
        std::shared_ptr<const engine::AudioClip> clip;  // kept alive while it may sound
    };
    Mix_Chunk* chunkFor(const std::shared_ptr<const engine::AudioClip>& clip);
    int channelOf(engine::VoiceId voice) const;
    void dropUnusedChunks();

    engine::Log& log_;
    bool tried_ = false;  // whether opening was tried, so that a failure is not retried
    bool open_ = false;
    int frequency_ = 0;
    std::uint16_t format_ = 0;
    int outputChannels_ = 0;
    std::map<const engine::AudioClip*, Chunk> chunks_;
    std::vector<Voice> channels_;  // the voice each mixer channel was last given
    engine::VoiceId nextId_ = 1;
};

}  // namespace backends::sdl
