// Output set-up, the channel mixer, clips handed to it and voices on channels. The mixer runs in
// the format the game's clips are made in (32-bit float, mono, 22,050 Hz), so a clip is played
// from its own samples, held once; SDL converts the mixed stream to the sound card's format a
// buffer at a time. A clip of another format is converted once into a copy of its own (after which a
// rendered clip lets go of its float samples). A voice is known by its id; a channel remembers
// the id it was last given, so a finished or replaced voice is ignored by later calls.
#include "backends/sdl/sdl_mixer_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>

namespace backends::sdl {

namespace {

int mixerVolumeOf(float volume) {
    if (!std::isfinite(volume)) volume = 0;
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * SdlMixerAudio::kMaxVolume));
}

// Holds SDL's lock of an audio device (a no-op for none), so the mixer never sees a channel
// half changed.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

SdlMixerAudio::SdlMixerAudio(engine::Log& log) : log_(log) { open(); }

SdlMixerAudio::SdlMixerAudio(engine::Log& log, Deferred) : log_(log) {}

void SdlMixerAudio::open() {
    if (tried_) return;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.error(std::string("audio: no audio output (") + SDL_GetError() + "); sounds are not heard");
        return;
    }
    // No change of format allowed: SDL converts the mix to what the card takes as it streams.
    mixer_.assign(kChannels, Channel{});
    channels_.assign(kChannels, Voice{});
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = 512;
    want.callback = &SdlMixerAudio::mixInto;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        log_.error(std::string("audio: cannot open the audio output (") + SDL_GetError() + "); sounds are not heard");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    frequency_ = have.freq;
    format_ = have.format;
    outputChannels_ = have.channels;
    open_ = true;
    SDL_PauseAudioDevice(device_, 0);
}

SdlMixerAudio::~SdlMixerAudio() {
    if (!open_) return;
    // Closing waits for the mixer to return, and it is not called again.
    SDL_CloseAudioDevice(device_);
    chunks_.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerAudio::mixInto(void* self, std::uint8_t* stream, int length) {
    static_cast<SdlMixerAudio*>(self)->mix(stream, length);
}

void SdlMixerAudio::mix(std::uint8_t* stream, int length) {
    // Each channel is added to the silence with its volume, as SDL adds two streams (clamped
    // to the format's range at every addition); a loop starts again within the same buffer.
    std::memset(stream, 0, static_cast<std::size_t>(length));
    const std::size_t room = static_cast<std::size_t>(length);
    for (std::size_t c = 0; c < mixer_.size(); ++c) {
        Channel& ch = mixer_[c];
        std::size_t index = 0;
        while (ch.playing && index < room) {
            const std::size_t n = std::min(ch.bytes - ch.at, room - index);
            if (tap_ && static_cast<int>(c) == tappedChannel_) tap_(ch.data + ch.at, n);
            SDL_MixAudioFormat(stream + index, ch.data + ch.at, format_, static_cast<Uint32>(n), ch.volume);
            ch.at += n;
            index += n;
            if (ch.at == ch.bytes) {
                ch.at = 0;
                ch.playing = ch.loop;
            }
        }
    }
}

void SdlMixerAudio::tapChannel(int channel, ChannelTap tap) {
    DeviceLock lock(device_);
    tappedChannel_ = channel;
    tap_ = std::move(tap);
}

const SdlMixerAudio::Chunk* SdlMixerAudio::chunkFor(const std::shared_ptr<const engine::AudioClip>& clip) {
    auto [it, added] = chunks_.try_emplace(clip.get());
    Chunk& c = it->second;
    if (!added && c.clip.expired()) {
        // The address belongs to a new clip now.
        c = Chunk{};
        added = true;
    }
    if (!added) return c.data ? &c : nullptr;
    // Only whole sample frames are played.
    const std::size_t frame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format_) / 8) *
                              static_cast<std::size_t>(std::max(outputChannels_, 1));
    auto hold = [&c, frame](const std::uint8_t* data, std::size_t bytes) -> const Chunk* {
        c.bytes = bytes / frame * frame;
        c.data = c.bytes > 0 ? data : nullptr;
        return c.data ? &c : nullptr;
    };
    c.clip = clip;
    const std::vector<float>& samples = clip->samples();
    if (!clip->renderError().empty()) {
        log_.error("audio: cannot make the clip \"" + clip->name() + "\": " + clip->renderError() +
                   "; it is not played");
        return nullptr;
    }
    if (samples.empty()) return nullptr;
    if (clip->frequency() == frequency_ && clip->channels() == outputChannels_ && format_ == AUDIO_F32SYS) {
        // The mixer reads the clip's own samples: the chunk does not own them, and it is dropped
        // (dropUnusedChunks) once the clip is gone, which no voice allows while it sounds.
        return hold(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * sizeof(float));
    }
    // Only the converted copy is read from here on (or nothing, when converting fails): a
    // rendered clip need not keep its float samples once this returns.
    struct ReleaseSamples {
        const engine::AudioClip& clip;
        ~ReleaseSamples() { clip.releaseSamples(); }
    } release{*clip};
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip->channels()), clip->frequency(), format_,
                          static_cast<Uint8>(outputChannels_), frequency_) < 0) {
        log_.error("audio: cannot convert the clip \"" + clip->name() + "\": " + SDL_GetError());
        return nullptr;
    }
    const std::size_t bytes = samples.size() * sizeof(float);
    const auto* source = reinterpret_cast<const std::uint8_t*>(samples.data());
    if (!cvt.needed) {
        c.samples.assign(source, source + bytes);
    } else {
        // SDL converts in place in a buffer len_mult times the clip's size (several times for
        // mono 22 kHz to stereo 48 kHz). That buffer is left uninitialised, so only the pages
        // the conversion writes are touched, and is freed once the result is copied out at its
        // own size: a clip keeps only its converted samples.
        const std::size_t room = bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1));
        const std::unique_ptr<std::uint8_t[]> work(new std::uint8_t[room]);
        std::memcpy(work.get(), source, bytes);
        cvt.buf = work.get();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            log_.error("audio: cannot convert the clip \"" + clip->name() + "\": " + SDL_GetError());
            return nullptr;
        }
        c.samples.assign(work.get(), work.get() + cvt.len_cvt);
    }
    return hold(c.samples.data(), c.samples.size());
}

bool SdlMixerAudio::channelPlaying(int channel) const {
    DeviceLock lock(device_);
    return mixer_[static_cast<std::size_t>(channel)].playing;
}

engine::VoiceId SdlMixerAudio::play(std::shared_ptr<const engine::AudioClip> clip, float volume, bool loop) {
    if (!clip) return 0;
    open();
    if (!open_) return 0;
    dropUnusedChunks();
    int channel = -1;
    const Chunk* chunk = chunkFor(clip);
    if (!chunk) return 0;
    {
        DeviceLock lock(device_);
        auto free = std::find_if(mixer_.begin(), mixer_.end(), [](const Channel& ch) { return !ch.playing; });
        if (free == mixer_.end()) {
            log_.error("audio: every channel is busy; \"" + clip->name() + "\" is not played");
            return 0;
        }
        // The volume is set as the voice starts, so it never sounds louder for a moment.
        *free = Channel{chunk->data, chunk->bytes, 0, mixerVolumeOf(volume), loop, true};
        channel = static_cast<int>(free - mixer_.begin());
    }
    const engine::VoiceId id = nextId_++;
    channels_[static_cast<std::size_t>(channel)] = Voice{id, std::move(clip)};
    return id;
}

int SdlMixerAudio::channelOf(engine::VoiceId voice) const {
    if (voice == 0) return -1;
    for (std::size_t c = 0; c < channels_.size(); ++c)
        if (channels_[c].id == voice) return channelPlaying(static_cast<int>(c)) ? static_cast<int>(c) : -1;
    return -1;
}

void SdlMixerAudio::setVolume(engine::VoiceId voice, float volume) {
    if (int c = channelOf(voice); c >= 0) {
        DeviceLock lock(device_);
        mixer_[static_cast<std::size_t>(c)].volume = mixerVolumeOf(volume);
    }
}

void SdlMixerAudio::stop(engine::VoiceId voice) {
    if (int c = channelOf(voice); c >= 0) {
        {
            DeviceLock lock(device_);
            mixer_[static_cast<std::size_t>(c)].playing = false;
        }
        channels_[static_cast<std::size_t>(c)] = Voice{};
    }
}

bool SdlMixerAudio::isPlaying(engine::VoiceId voice) const { return channelOf(voice) >= 0; }

int SdlMixerAudio::mixerVolume(engine::VoiceId voice) const {
    const int c = channelOf(voice);
    if (c < 0) return -1;
    DeviceLock lock(device_);
    return mixer_[static_cast<std::size_t>(c)].volume;
}

int SdlMixerAudio::voicesPlaying() const {
    if (!open_) return 0;
    DeviceLock lock(device_);
    return static_cast<int>(std::count_if(mixer_.begin(), mixer_.end(), [](const Channel& ch) { return ch.playing; }));
}

void SdlMixerAudio::dropUnusedChunks() {
    // A finished voice lets go of its clip, so clips the game dropped can be freed.
    for (std::size_t c = 0; c < channels_.size(); ++c)
        if (channels_[c].clip && !channelPlaying(static_cast<int>(c))) channels_[c] = Voice{};
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second.clip.expired()) {
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace backends::sdl
