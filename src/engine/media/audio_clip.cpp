// AudioClip: PCM samples checked for channel count, sample rate and whole frames.
#include <algorithm>
#include <cmath>

#include "platform/audio.h"

namespace engine {

namespace {
bool formatIsValid(const std::string& name, int channels, int sampleRate, std::size_t sampleCount,
                   std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "audio clip " + name + ": " + why;
        return false;
    };
    if (channels != 1 && channels != 2) return fail(std::to_string(channels) + " channels (1 or 2 expected)");
    if (sampleRate < AudioClip::kMinSampleRate || sampleRate > AudioClip::kMaxSampleRate)
        return fail("sample rate " + std::to_string(sampleRate) + " is outside " +
                    std::to_string(AudioClip::kMinSampleRate) + ".." + std::to_string(AudioClip::kMaxSampleRate));
    if (sampleCount % static_cast<std::size_t>(channels) != 0)
        return fail(std::to_string(sampleCount) + " samples is not a whole number of frames");
    return true;
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::fromFloat(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples, std::string* error) {
    if (!formatIsValid(name, channels, sampleRate, samples.size(), error)) return nullptr;
    for (float& s : samples) {
        if (!std::isfinite(s)) {
            if (error) *error = "audio clip " + name + ": a sample is not a finite number";
            return nullptr;
        }
        s = std::clamp(s, -1.0f, 1.0f);
    }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, sampleRate, std::move(samples)));
}

std::shared_ptr<AudioClip> AudioClip::fromInt16(std::string name, int channels, int sampleRate,
                                                const std::vector<std::int16_t>& samples, std::string* error) {
    if (!formatIsValid(name, channels, sampleRate, samples.size(), error)) return nullptr;
    std::vector<float> out(samples.size());
    // −32768 maps to −1 exactly; the positive end stops a hair short of 1.
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, sampleRate, std::move(out)));
}

}  // namespace engine
