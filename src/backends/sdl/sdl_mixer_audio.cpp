// Mixer set-up, clips handed to the mixer and voices on channels. The mixer runs in the format
// the game's clips are made in (32-bit float, mono, 22,050 Hz), so a clip is played from its own
// samples, held once; SDL converts the mixed stream to the sound card's format a buffer at a
// time. A clip of another format is converted once into a copy of its own (after which a
// rendered clip lets go of its float samples). A voice is known by its id; a channel remembers
// the id it was last given, so a finished or replaced voice is ignored by later calls.
#include "backends/sdl/sdl_mixer_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

namespace backends::sdl {

namespace {

int mixerVolumeOf(float volume) {
    if (!std::isfinite(volume)) volume = 0;
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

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
    if (Mix_OpenAudioDevice(kMixRate, AUDIO_F32SYS, kMixChannels, 512, nullptr, 0) != 0) {
        log_.error(std::string("audio: cannot open the audio output (") + Mix_GetError() + "); sounds are not heard");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    int channels = 0;
    Mix_QuerySpec(&frequency_, &format_, &channels);
    outputChannels_ = channels;
    Mix_AllocateChannels(kChannels);
    channels_.resize(kChannels);
    open_ = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudio::chunkFor(const std::shared_ptr<const engine::AudioClip>& clip) {
    auto [it, added] = chunks_.try_emplace(clip.get());
    Chunk& c = it->second;
    if (!added && c.clip.expired()) {
        // The address belongs to a new clip now.
        Mix_FreeChunk(c.chunk);
        c = Chunk{};
        added = true;
    }
    if (!added) return c.chunk;
    c.clip = clip;
    const std::vector<float>& samples = clip->samples();
    if (!clip->renderError().empty()) {
        log_.error("audio: cannot make the clip \"" + clip->name() + "\": " + clip->renderError() +
                   "; it is not played");
        return nullptr;
    }
    if (samples.empty()) return nullptr;
    if (clip->frequency() == frequency_ && clip->channels() == outputChannels_ && format_ == AUDIO_F32SYS) {
        // The mixer reads the clip's own samples: the chunk does not own them, and it is freed
        // (dropUnusedChunks) once the clip is gone, which no voice allows while it sounds.
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<float*>(samples.data())),
                                    static_cast<Uint32>(samples.size() * sizeof(float)));
        if (!c.chunk) log_.error("audio: cannot load the clip \"" + clip->name() + "\": " + Mix_GetError());
        return c.chunk;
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
    const std::size_t converted = c.samples.size();
    // The chunk reads our buffer; it does not own it.
    c.chunk = Mix_QuickLoad_RAW(c.samples.data(), static_cast<Uint32>(converted));
    if (!c.chunk) log_.error("audio: cannot load the clip \"" + clip->name() + "\": " + Mix_GetError());
    return c.chunk;
}

engine::VoiceId SdlMixerAudio::play(std::shared_ptr<const engine::AudioClip> clip, float volume, bool loop) {
    if (!clip) return 0;
    open();
    if (!open_) return 0;
    dropUnusedChunks();
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return 0;
    int channel = -1;
    for (int c = 0; c < kChannels; ++c)
        if (!Mix_Playing(c)) {
            channel = c;
            break;
        }
    if (channel < 0) {
        log_.error("audio: every channel is busy; \"" + clip->name() + "\" is not played");
        return 0;
    }
    // The volume is set before the voice starts, so it never sounds louder for a moment.
    Mix_Volume(channel, mixerVolumeOf(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log_.error("audio: cannot play \"" + clip->name() + "\": " + Mix_GetError());
        return 0;
    }
    const engine::VoiceId id = nextId_++;
    channels_[static_cast<std::size_t>(channel)] = Voice{id, std::move(clip)};
    return id;
}

int SdlMixerAudio::channelOf(engine::VoiceId voice) const {
    if (voice == 0) return -1;
    for (std::size_t c = 0; c < channels_.size(); ++c)
        if (channels_[c].id == voice) return Mix_Playing(static_cast<int>(c)) ? static_cast<int>(c) : -1;
    return -1;
}

void SdlMixerAudio::setVolume(engine::VoiceId voice, float volume) {
    if (int c = channelOf(voice); c >= 0) Mix_Volume(c, mixerVolumeOf(volume));
}

void SdlMixerAudio::stop(engine::VoiceId voice) {
    if (int c = channelOf(voice); c >= 0) {
        Mix_HaltChannel(c);
        channels_[static_cast<std::size_t>(c)] = Voice{};
    }
}

bool SdlMixerAudio::isPlaying(engine::VoiceId voice) const { return channelOf(voice) >= 0; }

int SdlMixerAudio::mixerVolume(engine::VoiceId voice) const {
    const int c = channelOf(voice);
    return c >= 0 ? Mix_Volume(c, -1) : -1;
}

int SdlMixerAudio::voicesPlaying() const { return open_ ? Mix_Playing(-1) : 0; }

void SdlMixerAudio::dropUnusedChunks() {
    // A finished voice lets go of its clip, so clips the game dropped can be freed.
    for (std::size_t c = 0; c < channels_.size(); ++c)
        if (channels_[c].clip && !Mix_Playing(static_cast<int>(c))) channels_[c] = Voice{};
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second.clip.expired()) {
            Mix_FreeChunk(it->second.chunk);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace backends::sdl
