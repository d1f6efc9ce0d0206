// Sound through SDL's silent "dummy" output: voices start with their volume,
// overlap, change volume, stop, loop; rendered clips sound like the same samples given up front
// and are let go once converted; sources drive the device; a missing output is survived.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backends/sdl/sdl_mixer_audio.h"
#include "engine_api/audio.h"
#include "engine_api/world.h"
#include "test_world.h"

namespace sdltest {
namespace {

// The length in frames is seconds times rate, cut to a whole number, and each frame has one sample
// per channel: 0.05 s of stereo at 44100 is 2205 frames and 4410 samples. Samples are interleaved,
// so dividing the index by the channel count gives both channels of a frame the same value.
std::shared_ptr<engine::AudioClip> tone(const std::string& name, int channels, int rate, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate) * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * static_cast<float>(std::sin(static_cast<double>(i / static_cast<std::size_t>(channels)) * 0.05));
    return engine::AudioClip::fromFloat(name, channels, rate, std::move(samples));
}

class MixerAudio : public ::testing::Test {
protected:
    // The driver name has to be in the environment before the device is built, because SDL reads
    // it when audio is opened. The dummy driver consumes sound in real time without needing
    // hardware.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        world.open();
        device = std::make_unique<backends::sdl::SdlMixerAudio>(world->log());
        ASSERT_TRUE(device->isOpen());
    }
    // The world goes first, since its audio sources may still stop voices on the device as they
    // are destroyed. The variable is removed so that a later test does not inherit the driver.
    void TearDown() override {
        world.reset();
        device.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    std::unique_ptr<backends::sdl::SdlMixerAudio> device;  // outlives the world: sources stop on the way out
    testworld::TestWorld world;
};

TEST_F(MixerAudio, VoicesOverlapWithTheirOwnVolumes) {
    // Five seconds is far longer than the checks take, so a voice found not playing was stopped by
    // the test and did not run out.
    auto clip = tone("eat", 1, 22050, 5);
    const engine::VoiceId a = device->play(clip, 0.5f, false);
    const engine::VoiceId b = device->play(clip, 1.0f, false);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(device->isPlaying(a));
    EXPECT_TRUE(device->isPlaying(b));
    EXPECT_EQ(device->voicesPlaying(), 2);
    // The mixer's volume scale runs from 0 to 128, so 0.5 becomes 64, 1.0 becomes 128 and 0.25
    // becomes 32.
    EXPECT_EQ(device->mixerVolume(a), 64);
    EXPECT_EQ(device->mixerVolume(b), 128);

    device->setVolume(a, 0.25f);
    EXPECT_EQ(device->mixerVolume(a), 32);
    EXPECT_EQ(device->mixerVolume(b), 128) << "only that voice";
    // NaN fails every comparison and has no defined conversion to an integer, so it needs handling
    // of its own. It must end up as silence.
    device->setVolume(a, std::nanf(""));
    EXPECT_EQ(device->mixerVolume(a), 0);

    device->stop(a);
    EXPECT_FALSE(device->isPlaying(a));
    EXPECT_TRUE(device->isPlaying(b));
    device->stop(a);       // already stopped
    device->stop(0);       // no voice
    device->stop(999999);  // never made
    // An id whose voice has ended is accepted and does nothing: it neither revives the voice nor
    // touches voice b. The -1 tells "no such voice" apart from a voice at volume 0.
    device->setVolume(a, 1);
    EXPECT_EQ(device->mixerVolume(a), -1);
}

TEST_F(MixerAudio, ClipsOfEveryShapeConvertAndPlay) {
    // The three clips differ in rate and channel count. They are looped so that none of these
    // half-second sounds can end before all three are counted.
    for (auto clip : {tone("mono8k", 1, 8000, 0.5), tone("stereo44k", 2, 44100, 0.5), tone("mono48k", 1, 48000, 0.5)}) {
        ASSERT_TRUE(clip);
        EXPECT_NE(device->play(clip, 1, true), 0u) << clip->name();
    }
    EXPECT_EQ(device->voicesPlaying(), 3);
}

TEST_F(MixerAudio, ALoopingVoiceGoesOnUntilStopped) {
    auto music = tone("music", 2, 44100, 0.05);
    const engine::VoiceId m = device->play(music, 0.8f, true);
    ASSERT_NE(m, 0u);
    // The clip lasts 50 ms, so a voice that ignored the loop flag would have ended long before
    // this wait is over.
    SDL_Delay(200);  // several times the clip's length
    EXPECT_TRUE(device->isPlaying(m));
    device->stop(m);
    EXPECT_FALSE(device->isPlaying(m));
}

TEST_F(MixerAudio, ALoopStartsAgainAtItsFirstSampleWithinABuffer) {
    // 100 samples: far shorter than one buffer of the output, so every buffer wraps several times.
    std::vector<float> samples(100);
    // The values rise from 0 to 0.495 and no two are equal, so a loop that restarts at the wrong
    // sample or leaves a gap shows up as a mismatch.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i) / 200.0f;
    auto clip = engine::AudioClip::fromFloat("short", 1, 22050, samples);
    ASSERT_TRUE(clip);
    // The tap runs on the audio thread while the test thread reads the same vector, so both sides
    // take this lock.
    std::mutex mutex;
    std::vector<std::uint8_t> heard;
    // The tap is set before play so that the very first bytes are caught. Nothing else is playing,
    // so the voice lands on channel 0.
    device->tapChannel(0, [&](const std::uint8_t* p, std::size_t length) {
        std::lock_guard lock(mutex);
        heard.insert(heard.end(), p, p + length);
    });
    const engine::VoiceId v = device->play(clip, 1, true);
    ASSERT_NE(v, 0u);
    for (int waited = 0; waited < 5000; waited += 10) {
        // The sleep comes before the lock is taken, so the audio thread can append in the
        // meantime. The loop ends once 2048 samples (8192 bytes, about 20 rounds of the 400-byte
        // clip) are there, or after about 5 seconds.
        SDL_Delay(10);
        std::lock_guard lock(mutex);
        if (heard.size() >= 2048 * sizeof(float)) break;
    }
    // The callback refers to the local mutex and vector, so it is removed before they go out of
    // scope.
    device->tapChannel(0, nullptr);
    EXPECT_TRUE(device->isPlaying(v)) << "a loop never ends by itself";
    std::lock_guard lock(mutex);
    ASSERT_GE(heard.size(), 2048 * sizeof(float));
    const auto* own = reinterpret_cast<const std::uint8_t*>(samples.data());
    const std::size_t clipBytes = samples.size() * sizeof(float);
    // The clip is 400 bytes long, so heard byte 400 must equal its byte 0 again, byte 401 its byte
    // 1, and so on without a gap.
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], own[i % clipBytes]) << "byte " << i << ": the clip over and over, from its start";
}

TEST_F(MixerAudio, WhenEveryChannelIsBusyPlayReturnsZero) {
    auto clip = tone("long", 1, 22050, 5);
    // The clips are long enough for all channels to be still taken when the next sound is asked
    // for. That sound is refused with id 0 and a log line; no running voice is cut off for it.
    for (int i = 0; i < backends::sdl::SdlMixerAudio::kChannels; ++i) ASSERT_NE(device->play(clip, 1, false), 0u);
    EXPECT_EQ(device->play(clip, 1, false), 0u);
    bool logged = false;
    for (const auto& line : world->trace().linesOf("log"))
        logged = logged || line.value("msg", "").find("every channel is busy") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(MixerAudio, SourcesPlayMusicAndOneShotsThroughTheDevice) {
    world->provide<engine::AudioDevice>(device.get());
    engine::Object& o = world->createObject("Speaker");
    auto& source = o.addComponent<engine::AudioSource>(tone("bg", 2, 44100, 0.1));
    source.setLoop(true);
    source.setVolume(0.5f);
    source.play();
    auto pop = tone("pop", 1, 22050, 5);
    source.playOneShot(pop, 1);
    source.playOneShot(pop, 0.5f);
    // The 0.1 s music loops and the one-shots last 5 s, so all three are still there to be
    // counted. Playing the same clip twice must give two voices and not restart the first.
    EXPECT_EQ(device->voicesPlaying(), 3) << "music and two overlapping one-shots";

    world->step(1.0 / 60);
    // Switching off the object has to reach the one-shots as well as the looping music, taking the
    // count from 3 to 0.
    o.setActive(false);
    EXPECT_EQ(device->voicesPlaying(), 0) << "a source switched off stops its sounds";
}

// What the mixer reads of the voice on channel 0, in the output's format, before its volume is
// applied: the clip as converted for the output. Filled in on the audio thread.
struct ChannelCapture {
    std::mutex mutex;
    std::vector<std::uint8_t> bytes;
    void take(const std::uint8_t* p, std::size_t length) {
        std::lock_guard lock(mutex);
        bytes.insert(bytes.end(), p, p + length);
    }
};

// Plays `clip` once on channel 0 (the first free one) and returns what the mixer read of it.
std::vector<std::uint8_t> mixerInputOf(backends::sdl::SdlMixerAudio& device,
                                       const std::shared_ptr<engine::AudioClip>& clip) {
    // The capture is local while the tap holds a reference to it. The tap must therefore be
    // removed before this function returns, which also holds when the voice never ends and the
    // wait gives up after about 5 seconds.
    ChannelCapture capture;
    device.tapChannel(0, [&capture](const std::uint8_t* p, std::size_t length) { capture.take(p, length); });
    const engine::VoiceId v = device.play(clip, 1, false);
    EXPECT_NE(v, 0u) << clip->name();
    for (int waited = 0; device.isPlaying(v) && waited < 5000; waited += 10) SDL_Delay(10);
    EXPECT_FALSE(device.isPlaying(v)) << clip->name() << " should have ended";
    device.tapChannel(0, nullptr);
    std::lock_guard lock(capture.mutex);
    // A member of a local is not moved by itself on return, hence the explicit move. The lock was
    // declared after the capture, so it is released before the mutex it holds is destroyed.
    return std::move(capture.bytes);
}

TEST_F(MixerAudio, ARenderedClipSoundsLikeTheSameSamplesGivenUpFrontHeldOnce) {
    auto pcm = [](std::size_t count) {
        std::vector<float> samples(count);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 1.3f * static_cast<float>(std::sin(static_cast<double>(i) * 0.07));  // clamped at the peaks
        return samples;
    };
    int renders = 0;
    // The renderer counts its calls, which is how the test tells one rendering from several. The
    // length given is in frames, and the function returns that many samples for each channel.
    auto lazy = engine::AudioClip::fromRenderer("lazy", 1, 22050, 2205, [&] {
        ++renders;
        return pcm(2205);
    });
    auto eager = engine::AudioClip::fromFloat("eager", 1, 22050, pcm(2205));
    ASSERT_TRUE(lazy && eager);

    const std::vector<std::uint8_t> heardEager = mixerInputOf(*device, eager);
    const std::vector<std::uint8_t> heardLazy = mixerInputOf(*device, lazy);
    // Two empty recordings would compare equal, so this makes sure that something was heard at
    // all.
    ASSERT_FALSE(heardEager.empty());
    EXPECT_EQ(heardLazy, heardEager) << "the same sound, byte for byte";
    EXPECT_EQ(renders, 1);
    // The mixer runs in the game's clip format: it plays the clip's own samples, no copy made.
    ASSERT_TRUE(lazy->holdsSamples()) << "the samples the mixer plays";
    const auto* own = reinterpret_cast<const std::uint8_t*>(lazy->samples().data());
    const std::size_t ownBytes = lazy->samples().size() * sizeof(float);
    // The mixer may have read more than the clip itself, so only the first ownBytes bytes are
    // compared with the clip's samples.
    ASSERT_GE(heardLazy.size(), ownBytes);
    EXPECT_TRUE(std::equal(own, own + ownBytes, heardLazy.begin())) << "heard as made";

    // Played again, the same samples serve: nothing is made again.
    const engine::VoiceId again = device->play(lazy, 1, false);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(renders, 1);

    // A clip of another format is converted once, and then only the converted copy is kept.
    int otherRenders = 0;
    // This clip is 2205 frames in stereo, so its renderer returns 4410 samples. Its own samples
    // are dropped after conversion, and a later play has to use the converted copy without calling
    // the renderer again.
    auto other = engine::AudioClip::fromRenderer("other", 2, 44100, 2205, [&] {
        ++otherRenders;
        return pcm(4410);
    });
    ASSERT_TRUE(other);
    EXPECT_FALSE(mixerInputOf(*device, other).empty());
    EXPECT_FALSE(other->holdsSamples()) << "the device keeps only its converted copy";
    EXPECT_NE(device->play(other, 1, false), 0u);
    EXPECT_EQ(otherRenders, 1);
}

TEST_F(MixerAudio, AClipThatCannotBeMadeIsNotPlayedAndSaysSoOnce) {
    // Making the clip succeeds, as the renderer is not judged until its samples are needed. The
    // NaN values are found at the first play, which returns 0.
    auto bad = engine::AudioClip::fromRenderer("bad", 1, 22050, 100, [] { return std::vector<float>(100, std::nanf("")); });
    ASSERT_TRUE(bad);
    EXPECT_EQ(device->play(bad, 1, false), 0u);
    // The second try asks for a loop, to show that the failure is remembered for the clip and not
    // for one way of playing it. Both tries together give the single log line counted below.
    EXPECT_EQ(device->play(bad, 1, true), 0u);
    EXPECT_EQ(device->voicesPlaying(), 0);
    EXPECT_NE(device->play(tone("good", 1, 22050, 0.2), 1, false), 0u) << "other clips still play";
    int lines = 0;
    for (const auto& line : world->trace().linesOf("log"))
        if (line.value("msg", "") ==
            "audio: cannot make the clip \"bad\": a sample is not a finite number; it is not played")
            ++lines;
    EXPECT_EQ(lines, 1);
}

TEST(MixerAudioDeferred, OpensAtTheFirstSoundOrWhenAskedAndOnlyOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The world is made outside the blocks and each device inside one, so a device is gone before
    // the next is opened and before the driver name changes, while the log it writes to is still
    // there.
    testworld::TestWorld test(testworld::Setup{});
    auto clip = tone("eat", 1, 22050, 0.5);
    {
        // A sound asked for before the output was opened is not lost.
        backends::sdl::SdlMixerAudio device(test->log(), backends::sdl::SdlMixerAudio::Deferred{});
        EXPECT_FALSE(device.isOpen());
        EXPECT_EQ(device.voicesPlaying(), 0);
        const engine::VoiceId v = device.play(clip, 1, false);
        ASSERT_NE(v, 0u);
        EXPECT_TRUE(device.isOpen());
        EXPECT_TRUE(device.isPlaying(v));
        device.open();
        EXPECT_TRUE(device.isPlaying(v)) << "opening again leaves the voices alone";
    }
    {
        backends::sdl::SdlMixerAudio device(test->log(), backends::sdl::SdlMixerAudio::Deferred{});
        device.open();
        EXPECT_TRUE(device.isOpen());
        EXPECT_NE(device.play(clip, 1, false), 0u);
    }
    unsetenv("SDL_AUDIODRIVER");
    // Without an output, the deferred open says so once however often it is tried.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The failing device logs to a world of its own, so the lines counted at the end come from it
    // alone.
    testworld::TestWorld silent(testworld::Setup{});
    {
        backends::sdl::SdlMixerAudio device(silent->log(), backends::sdl::SdlMixerAudio::Deferred{});
        device.open();
        // With the open() above, these two plays make three attempts at the missing output. Each
        // play returns 0, and all three share one log line.
        EXPECT_EQ(device.play(clip, 1, false), 0u);
        EXPECT_EQ(device.play(clip, 1, false), 0u);
        EXPECT_FALSE(device.isOpen());
    }
    unsetenv("SDL_AUDIODRIVER");
    int lines = 0;
    for (const auto& line : silent->trace().linesOf("log"))
        if (line.value("msg", "").find("sounds are not heard") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST(MixerAudioWithoutOutput, PlaysNothingAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testworld::TestWorld test(testworld::Setup{});
    engine::World& world = *test;
    {
        // Without the Deferred tag the output is opened in the constructor. Its failure is logged
        // there and leaves a device that refuses sounds but can still be called.
        backends::sdl::SdlMixerAudio device(world.log());
        EXPECT_FALSE(device.isOpen());
        auto clip = tone("eat", 1, 22050, 0.2);
        EXPECT_EQ(device.play(clip, 1, false), 0u);
        // No voice was ever handed out, so id 1 is unknown to the device. Both calls must be
        // accepted and do nothing even without an open output.
        device.setVolume(1, 0.5f);
        device.stop(1);
        EXPECT_EQ(device.voicesPlaying(), 0);
    }
    unsetenv("SDL_AUDIODRIVER");
    int lines = 0;
    for (const auto& line : world.trace().linesOf("log"))
        if (line.value("msg", "").find("sounds are not heard") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace sdltest
