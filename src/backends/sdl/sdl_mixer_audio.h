// Sound through SDL's audio output and a channel mixer of our own: the mixer runs in the format
// the game's clips are made in, so they play from their own samples (a clip of another format is
// converted once); each voice on a mixer channel with its own volume, one-shots overlapping,
// loops for music. The game plays only clips it holds in memory, so no music decoders (and none
// of the libraries they bring) are mapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine_api/audio.h"
#include "engine_api/log.h"

namespace backends::sdl {

/// The windowed game's AudioDevice (see audio.h for the contract). When no audio output can be
/// opened it logs one line and every play returns 0, so the game runs on silently.
class SdlMixerAudio final : public engine::AudioDevice {
public:
    /// Mixer channels, i.e. voices that can sound at once.
    static constexpr int kChannels = 32;
    /// The loudest channel volume, at which a voice sounds as its clip was made.
    static constexpr int kMaxVolume = 128;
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
    /// What the mixer reads for one channel: the samples of its voice in the output's format,
    /// before the channel's volume is applied. Called on the audio thread.
    using ChannelTap = std::function<void(const std::uint8_t* bytes, std::size_t length)>;
    /// Hands what `channel` mixes from now on to `tap` (none: stops); for tests.
    void tapChannel(int channel, ChannelTap tap);

private:
    // A clip as the mixer reads it: its own samples, or a converted copy held here.
    struct Chunk {
        std::weak_ptr<const engine::AudioClip> clip;
        std::vector<std::uint8_t> samples;
        const std::uint8_t* data = nullptr;  // null: the clip cannot be played
        std::size_t bytes = 0;               // whole sample frames
    };
    struct Voice {
        engine::VoiceId id = 0;
        std::shared_ptr<const engine::AudioClip> clip;  // kept alive while it may sound
    };
    // A mixer channel; read and written on the audio thread, elsewhere only with the device locked.
    struct Channel {
        const std::uint8_t* data = nullptr;
        std::size_t bytes = 0;
        std::size_t at = 0;  // the next byte to mix
        int volume = kMaxVolume;
        bool loop = false;
        bool playing = false;
    };
    const Chunk* chunkFor(const std::shared_ptr<const engine::AudioClip>& clip);
    int channelOf(engine::VoiceId voice) const;
    bool channelPlaying(int channel) const;
    void dropUnusedChunks();
    static void mixInto(void* self, std::uint8_t* stream, int length);
    void mix(std::uint8_t* stream, int length);

    engine::Log& log_;
    bool tried_ = false;  // whether opening was tried, so that a failure is not retried
    bool open_ = false;
    int frequency_ = 0;
    std::uint16_t format_ = 0;
    int outputChannels_ = 0;
    std::uint32_t device_ = 0;  // SDL's audio device id
    std::map<const engine::AudioClip*, Chunk> chunks_;
    std::vector<Voice> channels_;  // the voice each mixer channel was last given
    std::vector<Channel> mixer_;   // what each channel is mixing
    int tappedChannel_ = -1;
    ChannelTap tap_;
    engine::VoiceId nextId_ = 1;
};

}  // namespace backends::sdl
