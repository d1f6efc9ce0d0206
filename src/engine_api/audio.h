// Sound: PCM clips and audio sources on objects that play them (a main clip and one-shots). The
// device that makes them heard is platform/audio_device.h; headless runs use a silent one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_api/component.h"
#include "platform/audio_device.h"

namespace engine {

/// Makes a clip's interleaved samples, −1 to 1, when they are first needed.
using AudioRenderer = std::function<std::vector<float>()>;

/// A sound: interleaved PCM samples from −1 to 1, one or two channels. Its samples are either
/// given when it is made or made by a renderer on the first call that needs them; its length is
/// known from the start either way, so timing a sound never makes its samples.
///
/// Like the devices that read it, a clip is used from the main thread only.
class AudioClip {
public:
    /// The lowest sample rate a clip may have, in samples per second.
    static constexpr int kMinSampleRate = 8000;
    /// The highest sample rate a clip may have.
    static constexpr int kMaxSampleRate = 192000;

    /// A clip from float samples (interleaved when stereo). Samples are clamped to −1..1.
    /// Returns null, with a reason in `error`, for a channel count other than 1 or 2, a sample
    /// rate outside the limits, a sample count that is not a whole number of frames, or a
    /// non-finite sample.
    static std::shared_ptr<AudioClip> fromFloat(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples, std::string* error = nullptr);
    /// A clip from 16-bit samples (interleaved when stereo), scaled to −1..1. Same checks.
    static std::shared_ptr<AudioClip> fromInt16(std::string name, int channels, int sampleRate,
                                                const std::vector<std::int16_t>& samples,
                                                std::string* error = nullptr);
    /// A clip of `frameCount` frames whose samples `render` makes when they are first needed.
    /// The renderer must be deterministic: samples given back with `releaseSamples` are made
    /// again by calling it again. Returns null, with a reason in `error`, for a bad channel count
    /// or sample rate (as `fromFloat`), a frame count too large to hold, or no renderer. What the
    /// renderer makes gets the checks of `fromFloat` and must be exactly `frameCount` frames; a
    /// clip whose renderer fails that (or throws) keeps its length, has no samples and says why
    /// in `renderError`.
    static std::shared_ptr<AudioClip> fromRenderer(std::string name, int channels, int sampleRate,
                                                   std::size_t frameCount, AudioRenderer render,
                                                   std::string* error = nullptr);

    /// The clip's name (traced when it plays).
    const std::string& name() const { return name_; }
    /// 1 (mono) or 2 (stereo).
    int channels() const { return channels_; }
    /// Samples per second per channel.
    int frequency() const { return sampleRate_; }
    /// Number of sample frames (samples per channel).
    std::size_t frameCount() const { return frames_; }
    /// Length in seconds.
    double length() const { return static_cast<double>(frameCount()) / sampleRate_; }
    /// The interleaved samples, −1 to 1: `frameCount() × channels()` of them, or none for a clip
    /// whose renderer failed. A rendered clip makes them here on the first call.
    const std::vector<float>& samples() const;
    /// Why the renderer's samples were refused; empty while nothing went wrong.
    const std::string& renderError() const { return renderError_; }
    /// True while the samples are held in memory (always for a clip made from samples).
    bool holdsSamples() const { return !render_ || rendered_; }
    /// Frees a rendered clip's samples, for a reader that has taken its own copy; they are made
    /// again if asked for. A clip made from samples keeps them: nothing could make them again.
    void releaseSamples() const;

private:
    AudioClip(std::string name, int channels, int sampleRate, std::size_t frames, std::vector<float> samples,
              AudioRenderer render);
    void render() const;

    std::string name_;
    int channels_;
    int sampleRate_;
    std::size_t frames_;
    AudioRenderer render_;  // null for a clip made from samples
    // Made on demand from a renderer; logically part of the clip, so filled in by const calls.
    mutable std::vector<float> samples_;
    mutable bool rendered_ = false;
    mutable std::string renderError_;
};

/// Plays sounds on an object: a main clip (music, a loop) and any number of one-shots over it.
///
/// Each sound started traces `{"ev":"sound","clip":name,"obj":name,"volume":v,"loop":bool}`,
/// where `volume` is the volume it starts at (the source's volume, times the scale for a
/// one-shot; 0 when sound is switched off through the volume) — in every run, headless or
/// windowed. The world's `AudioDevice` service, when provided, makes them heard; without one
/// the source behaves the same, silently. Whether a sound is still playing is worked out from
/// the clip's length on the unscaled clock, so it is the same with and without a device.
/// Turning the source off (disabled, object hidden or destroyed) stops its sounds.
class AudioSource : public Component {
public:
    /// A source without a clip.
    AudioSource() = default;
    /// A source of `clip`.
    explicit AudioSource(std::shared_ptr<AudioClip> clip) : clip_(std::move(clip)) {}

    /// The main clip (may be null).
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// Sets the main clip. A clip already playing goes on until stopped or replayed.
    void setClip(std::shared_ptr<AudioClip> c) { clip_ = std::move(c); }
    /// Volume, 0 to 1. Default 1.
    float volume() const { return volume_; }
    /// Sets the volume, clamped to 0..1 (non-finite values are ignored); applies at once to the
    /// sounds playing, one-shots keeping their scale.
    void setVolume(float v);
    /// Whether the main clip repeats. Default false.
    bool loop() const { return loop_; }
    /// Sets looping for the next `play()`.
    void setLoop(bool on) { loop_ = on; }
    /// Plays the main clip when the source comes on. Default false.
    bool playOnAwake = false;

    /// Plays the main clip from its start (restarting it if it plays); nothing without a clip
    /// or while the source is off.
    void play();
    /// Stops the main clip and every one-shot.
    void stop();
    /// Plays `clip` once over whatever plays, at volume × `volumeScale` (scale clamped to 0..1);
    /// one-shots overlap. Nothing while the source is off; a null clip logs an error and plays
    /// nothing.
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    /// True while the main clip or any one-shot is still sounding.
    bool isPlaying() const;
    /// Number of one-shots still sounding.
    int oneShotsPlaying() const;

protected:
    /// Plays the main clip when `playOnAwake` is set.
    void onEnable() override;
    /// Stops every sound.
    void onDisable() override;

private:
    struct Voice {
        VoiceId device = 0;
        double endsAt = 0;  // unscaled clock; unused when looping
        bool looping = false;
        float scale = 1;
        bool oneShot = false;
    };
    void startVoice(const std::shared_ptr<AudioClip>& clip, float scale, bool looping, bool oneShot);
    void prune() const;
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    mutable std::vector<Voice> voices_;
};

}  // namespace engine
