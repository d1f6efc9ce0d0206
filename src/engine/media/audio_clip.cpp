// AudioClip: PCM samples checked for channel count, sample rate, whole frames and finite values,
// given up front or made by a renderer the first time they are read.
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine_api/audio.h"
#include "engine_api/frame_guard.h"

namespace engine {

namespace {
// Shared by the three factories and run before anything else, since their later arithmetic divides
// by the channel count.
bool formatIsValid(const std::string& name, int channels, int sampleRate, std::string* error) {
    // Always returns false, so each check can report and leave in one statement; a null error only
    // drops the text.
    auto fail = [&](const std::string& why) {
        if (error) *error = "audio clip " + name + ": " + why;
        return false;
    };
    if (channels != 1 && channels != 2) return fail(std::to_string(channels) + " channels (1 or 2 expected)");
    // Both limits are themselves allowed.
    if (sampleRate < AudioClip::kMinSampleRate || sampleRate > AudioClip::kMaxSampleRate)
        return fail("sample rate " + std::to_string(sampleRate) + " is outside " +
                    std::to_string(AudioClip::kMinSampleRate) + ".." + std::to_string(AudioClip::kMaxSampleRate));
    return true;
}

// Needs a channel count already checked, as zero would make the remainder undefined. Five samples
// in stereo are refused; an empty list passes and gives a clip of zero frames.
bool wholeFrames(const std::string& name, int channels, std::size_t sampleCount, std::string* error) {
    if (sampleCount % static_cast<std::size_t>(channels) == 0) return true;
    if (error) *error = "audio clip " + name + ": " + std::to_string(sampleCount) + " samples is not a whole number of frames";
    return false;
}

// Clamps every sample to −1..1; false (and the samples left unusable) at the first that is not
// a finite number.
bool clampFinite(std::vector<float>& samples) {
    for (float& s : samples) {
        // Tested before the clamp, because a NaN compares false with both limits and would pass
        // through std::clamp unchanged.
        if (!std::isfinite(s)) return false;
        s = std::clamp(s, -1.0f, 1.0f);
    }
    return true;
}
}  // namespace

// Checks nothing itself: the factories must have validated the format and matched frames to the
// samples. A clip gets either samples or a renderer, the other being empty.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::size_t frames, std::vector<float> samples,
                     AudioRenderer render)
    : name_(std::move(name)),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(frames),
      render_(std::move(render)),
      samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::fromFloat(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples, std::string* error) {
    // The order matters: the short circuit keeps wholeFrames() from dividing by a rejected channel
    // count.
    if (!formatIsValid(name, channels, sampleRate, error) || !wholeFrames(name, channels, samples.size(), error))
        return nullptr;
    // Works in place on the by-value parameter, so the clip's samples are clamped without another
    // copy.
    if (!clampFinite(samples)) {
        if (error) *error = "audio clip " + name + ": a sample is not a finite number";
        return nullptr;
    }
    // Counted before the vector is moved into the clip. 88200 stereo samples make 44100 frames.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, sampleRate, frames, std::move(samples), {}));
}

std::shared_ptr<AudioClip> AudioClip::fromInt16(std::string name, int channels, int sampleRate,
                                                const std::vector<std::int16_t>& samples, std::string* error) {
    if (!formatIsValid(name, channels, sampleRate, error) || !wholeFrames(name, channels, samples.size(), error))
        return nullptr;
    // No clamp or finite check is needed here: the division keeps every value from -1 up to 32767
    // / 32768, about 0.99997.
    std::vector<float> out(samples.size());
    // −32768 maps to −1 exactly; the positive end stops a hair short of 1.
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
    const std::size_t frames = out.size() / static_cast<std::size_t>(channels);
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, sampleRate, frames, std::move(out), {}));
}

// Only the format, the size and the presence of a renderer are checked here. The renderer is not
// called, so its own failures show up later in renderError_ and not in error.
std::shared_ptr<AudioClip> AudioClip::fromRenderer(std::string name, int channels, int sampleRate,
                                                   std::size_t frameCount, AudioRenderer render, std::string* error) {
    if (!formatIsValid(name, channels, sampleRate, error)) return nullptr;
    // Divides the limit instead of multiplying the count, because the product could wrap around
    // and look small. This also keeps the multiplication in render() from overflowing.
    if (frameCount > std::numeric_limits<std::size_t>::max() / sizeof(float) / static_cast<std::size_t>(channels)) {
        if (error) *error = "audio clip " + name + ": " + std::to_string(frameCount) + " frames is more than memory holds";
        return nullptr;
    }
    if (!render) {
        if (error) *error = "audio clip " + name + ": no renderer";
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), channels, sampleRate, frameCount, {}, std::move(render)));
}

// Renders on demand. After a failed render the caller gets an empty vector, with the reason kept
// in renderError_.
const std::vector<float>& AudioClip::samples() const {
    if (!holdsSamples()) render();
    return samples_;
}

// Const because it only fills the cached state behind samples(). There is no error parameter on
// this path, so every failure is stored as text and samples_ stays as it was.
void AudioClip::render() const {
    rendered_ = true;  // a renderer that fails is not asked again: it would fail the same way
    // Built in a local, so samples_ never holds a result that failed one of the checks below.
    std::vector<float> made;
    try {
        made = render_();
    } catch (...) {
        renderError_ = "its renderer failed: " + currentErrorText();
        return;
    }
    const std::size_t expected = frames_ * static_cast<std::size_t>(channels_);
    // The length was promised as frames_ when the clip was created, so a renderer that makes more
    // or fewer is refused rather than padded or cut.
    if (made.size() != expected) {
        renderError_ = "its renderer made " + std::to_string(made.size()) + " samples, " + std::to_string(expected) +
                       " expected";
        return;
    }
    if (!clampFinite(made)) {
        renderError_ = "a sample is not a finite number";
        return;
    }
    samples_ = std::move(made);
}

// Drops only what can be made again. Samples given up front have no renderer to restore them, and
// a failed render stays failed so that it is not retried.
void AudioClip::releaseSamples() const {
    if (!render_ || !rendered_ || !renderError_.empty()) return;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Pointers into the old data are invalid afterwards.
    std::vector<float>().swap(samples_);
    // Lets the next samples() call run the renderer again.
    rendered_ = false;
}

}  // namespace engine
