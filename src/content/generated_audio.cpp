// Synthesis of the game's clips: a few simple voices (soft square, triangle, bell, noise drums)
// laid out on a sample buffer, then normalised. No randomness but a fixed-seed noise source.
// Each clip's length is fixed before anything is synthesised, so a clip is made only when its
// samples are first needed: a headless run, which only times its sounds, never makes them.
#include "content/generated_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace content {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

enum class Voice { SoftSquare, Triangle, Sine, Bell };

double midiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A mono buffer that voices are mixed into.
class Mix {
public:
    explicit Mix(double seconds) : samples_(framesFor(seconds), 0.0f) {}

    // How many samples a mix of `seconds` has: its length never changes after it is made.
    static std::size_t framesFor(double seconds) {
        return static_cast<std::size_t>(std::lround(seconds * kClipSampleRate));
    }

    // One note with a short attack, a decay to a sustain level and a release that ends inside
    // `duration`, so that a loop never carries a tail over its end.
    void note(double start, double duration, double hz, float amp, Voice voice) {
        const double attack = std::min(0.01, duration * 0.2), release = std::min(0.06, duration * 0.3);
        forEachSample(start, duration, [&](std::size_t i, double t) {
            double env = 1.0;
            if (t < attack)
                env = t / attack;
            else if (voice == Voice::Bell)
                env = std::exp(-(t - attack) * 5.0);
            else
                env = 0.75 + 0.25 * std::exp(-(t - attack) * 8.0);
            if (t > duration - release) env *= std::max(0.0, (duration - t) / release);
            samples_[i] += static_cast<float>(amp * env * wave(voice, hz * t));
        });
    }

    // A tone whose pitch slides from `fromHz` to `toHz`, with an optional vibrato.
    void slide(double start, double duration, double fromHz, double toHz, float amp, Voice voice, double vibratoHz = 0,
               double vibratoDepth = 0) {
        double phase = 0;
        forEachSample(start, duration, [&](std::size_t i, double t) {
            const double k = t / duration;
            double hz = fromHz + (toHz - fromHz) * k;
            if (vibratoHz > 0) hz *= 1.0 + vibratoDepth * std::sin(kTau * vibratoHz * t);
            phase += hz / kClipSampleRate;
            const double env = std::min(1.0, t / 0.02) * std::min(1.0, (duration - t) / 0.08);
            samples_[i] += static_cast<float>(amp * env * wave(voice, phase));
        });
    }

    // A kick drum: a sine that drops in pitch quickly.
    void kick(double start, float amp) {
        double phase = 0;
        forEachSample(start, 0.18, [&](std::size_t i, double t) {
            phase += (45.0 + 110.0 * std::exp(-t * 30.0)) / kClipSampleRate;
            samples_[i] += static_cast<float>(amp * std::exp(-t * 18.0) * std::sin(kTau * phase));
        });
    }

    // A burst of noise (hats, snares, clicks), shaped by an exponential decay.
    void noise(double start, double duration, float amp, double decay) {
        forEachSample(start, duration, [&](std::size_t i, double t) {
            samples_[i] += static_cast<float>(amp * std::exp(-t * decay) * nextNoise());
        });
    }

    // Scales the whole buffer so its peak is `peak`; the length stays the same.
    std::vector<float> finish(float peak) {
        float top = 0;
        for (float s : samples_) top = std::max(top, std::fabs(s));
        if (top > 0)
            for (float& s : samples_) s *= peak / top;
        return std::move(samples_);
    }

private:
    template <class Fn>
    void forEachSample(double start, double duration, Fn&& fn) {
        const auto first = static_cast<std::size_t>(std::max(0.0, start) * kClipSampleRate);
        const auto count = static_cast<std::size_t>(duration * kClipSampleRate);
        for (std::size_t n = 0; n < count && first + n < samples_.size(); ++n)
            fn(first + n, static_cast<double>(n) / kClipSampleRate);
    }

    static double wave(Voice voice, double cycles) {
        const double p = cycles - std::floor(cycles);
        switch (voice) {
            case Voice::SoftSquare:  // the first odd harmonics only: bright but not harsh
                return std::sin(kTau * p) + std::sin(3 * kTau * p) / 3 + std::sin(5 * kTau * p) / 5;
            case Voice::Triangle:
                return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
            case Voice::Sine:
                return std::sin(kTau * p);
            case Voice::Bell:
                return std::sin(kTau * p) + 0.4 * std::sin(kTau * p * 2.76);
        }
        return 0;
    }

    // xorshift32 mapped to -1..1: the same noise on every platform.
    double nextNoise() {
        noiseState_ ^= noiseState_ << 13;
        noiseState_ ^= noiseState_ >> 17;
        noiseState_ ^= noiseState_ << 5;
        return static_cast<double>(noiseState_) / 2147483648.0 - 1.0;
    }

    std::vector<float> samples_;
    std::uint32_t noiseState_ = 0x9E3779B9u;
};

// A four-bar loop: one chord per bar, eight melody steps per bar, drums on the beats.
struct LoopScore {
    double bpm;
    int chordRoots[4];  // MIDI note of each bar's chord root
    bool minor[4];      // minor third instead of major
    int melody[4][8];   // MIDI notes, -1 for a rest
};

// Four bars.
double loopSeconds(const LoopScore& s) { return 60.0 / s.bpm * 4 * 4; }

void composeLoop(Mix& mix, const LoopScore& s) {
    const double beat = 60.0 / s.bpm, eighth = beat / 2, bar = beat * 4;
    for (int b = 0; b < 4; ++b) {
        const double t0 = b * bar;
        const int root = s.chordRoots[b];
        // Pad: the triad, quiet, held for the bar.
        for (int interval : {0, s.minor[b] ? 3 : 4, 7})
            mix.note(t0, bar * 0.95, midiToHz(root + 12 + interval), 0.06f, Voice::Triangle);
        // Bass: root and fifth on the beats.
        for (int k = 0; k < 4; ++k)
            mix.note(t0 + k * beat, beat * 0.8, midiToHz(root - 12 + (k % 2 ? 7 : 0)), 0.22f, Voice::Triangle);
        for (int k = 0; k < 8; ++k)
            if (s.melody[b][k] >= 0)
                mix.note(t0 + k * eighth, eighth * 0.85, midiToHz(s.melody[b][k]), 0.16f, Voice::SoftSquare);
        for (int k = 0; k < 4; ++k) {
            if (k % 2 == 0)
                mix.kick(t0 + k * beat, 0.5f);
            else
                mix.noise(t0 + k * beat, 0.12, 0.18f, 25.0);  // snare
        }
        for (int k = 0; k < 8; ++k) mix.noise(t0 + k * eighth, 0.03, 0.05f, 120.0);  // hats
    }
}

void composeLevelComplete(Mix& mix) {
    const int rise[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i) mix.note(i * 0.12, 0.14, midiToHz(rise[i]), 0.3f, Voice::SoftSquare);
    for (int n : {72, 76, 79, 84}) mix.note(0.36, 1.3, midiToHz(n), 0.18f, Voice::SoftSquare);
    mix.kick(0.36, 0.4f);
    mix.noise(0.36, 0.5, 0.1f, 6.0);  // a cymbal wash under the chord
}

void composeLevelFail(Mix& mix) {
    const int fall[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) mix.note(i * 0.3, 0.28, midiToHz(fall[i]), 0.3f, Voice::Triangle);
    mix.slide(0.9, 0.75, midiToHz(64), midiToHz(62), 0.32f, Voice::Triangle, 6.0, 0.02);
}

void composeWeightCheck(Mix& mix) {
    // A ratchet that speeds up while the needle swings, over a rising hum, and a ding at the end.
    double t = 0, gap = 0.16;
    while (t < 1.9) {
        mix.noise(t, 0.02, 0.25f, 200.0);
        mix.note(t, 0.02, 1800.0, 0.08f, Voice::Sine);
        t += gap;
        gap = std::max(0.045, gap * 0.9);
    }
    mix.slide(0.0, 2.0, 180.0, 420.0, 0.12f, Voice::Triangle);
    mix.note(2.0, 0.3, midiToHz(88), 0.35f, Voice::Bell);
}

void composeButton(Mix& mix) {
    mix.noise(0.0, 0.004, 0.3f, 800.0);
    mix.note(0.0, 0.06, 1500.0, 0.5f, Voice::Bell);
}

void composeUnlock(Mix& mix) {
    const int sparkle[] = {84, 88, 91, 96, 100};
    for (int i = 0; i < 5; ++i) mix.note(i * 0.07, 0.9, midiToHz(sparkle[i]), 0.22f, Voice::Bell);
    mix.slide(0.3, 0.9, 2400.0, 3200.0, 0.04f, Voice::Sine, 9.0, 0.01);
}

// A mono clip of `seconds`, composed into a mix and normalised to `peak` when its samples are
// first needed. The frame count is the mix's own, from the same `seconds`, so the length known
// up front is the length made. The format is always valid, so this never returns null; if it
// did, the sources would refuse the null clip with a log line. Samples that failed the clip's
// checks would leave the clip silent, and the windowed device says so.
template <class Compose>
std::shared_ptr<engine::AudioClip> clip(const char* name, double seconds, float peak, Compose compose) {
    return engine::AudioClip::fromRenderer(name, 1, kClipSampleRate, Mix::framesFor(seconds),
                                           [seconds, peak, compose] {
                                               Mix mix(seconds);
                                               compose(mix);
                                               return mix.finish(peak);
                                           });
}

}  // namespace

GameClips makeGameClips() {
    const LoopScore bright{120,
                           {48, 45, 41, 43},
                           {false, true, false, false},
                           {{72, 76, 79, 76, 74, 72, 74, 76},
                            {76, 72, 69, 72, 74, 76, 72, -1},
                            {77, 76, 74, 72, 69, 72, 74, 77},
                            {79, -1, 74, 79, 77, 74, 71, 74}}};
    const LoopScore bouncy{132,
                           {43, 40, 36, 38},
                           {false, true, false, false},
                           {{67, 71, 74, 79, 78, 74, 71, 74},
                            {76, 71, 67, 71, 74, 76, 79, 76},
                            {72, 76, 79, 76, 72, 76, 74, 72},
                            {74, 78, 81, 78, 74, 73, 74, -1}}};
    GameClips c;
    c.bg = clip("bg", loopSeconds(bright), 0.7f, [bright](Mix& mix) { composeLoop(mix, bright); });
    c.bg2 = clip("bg2", loopSeconds(bouncy), 0.7f, [bouncy](Mix& mix) { composeLoop(mix, bouncy); });
    c.lc = clip("lc", 1.7, 0.8f, composeLevelComplete);
    c.lf = clip("lf", 1.7, 0.8f, composeLevelFail);
    c.weightcheck = clip("weightcheck", 2.3, 0.8f, composeWeightCheck);
    c.buttonsound = clip("buttonsound", 0.07, 0.6f, composeButton);
    c.unlockfood = clip("unlockfood", 1.3, 0.75f, composeUnlock);
    return c;
}

}  // namespace content
