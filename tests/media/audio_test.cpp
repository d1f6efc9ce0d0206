// Audio: clip formats are checked, rendered clips are made only when read, one-shots overlap,
// volume and loop reach the trace and the device, sounds end after their clip's length, and a
// source that goes off falls silent.
#include <cmath>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/media/headless_audio_device.h"
#include "test_world.h"
#include "engine_api/audio.h"
#include "engine_api/object.h"

using namespace engine;

namespace {

// A mono clip of `seconds` at 8 kHz.
std::shared_ptr<AudioClip> clipOf(const std::string& name, double seconds) {
    return AudioClip::fromFloat(name, 1, 8000, std::vector<float>(static_cast<std::size_t>(seconds * 8000), 0.25f));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { w->provide<AudioDevice>(&device); }

    HeadlessAudioDevice device;  // declared first: the world's teardown still stops its voices
    testworld::TestWorld w = testworld::makeWorld();
    Object& obj = w->createObject("Mainmanager");
    AudioSource& as = obj.addComponent<AudioSource>();
    std::vector<nlohmann::json> sounds() const { return w->trace().linesOf("sound"); }
};

}  // namespace

TEST(AudioClip, FormatsAreChecked) {
    struct Case {
        const char* what;
        int channels, rate;
        std::size_t samples;
        bool ok;
    };
    const Case cases[] = {
        {"mono", 1, 44100, 441, true},          {"stereo", 2, 48000, 960, true},
        {"no channels", 0, 44100, 10, false},   {"three channels", 3, 44100, 9, false},
        {"rate too low", 1, 100, 10, false},    {"rate too high", 1, 400000, 10, false},
        {"half a frame", 2, 44100, 11, false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto clip = AudioClip::fromFloat("c", c.channels, c.rate, std::vector<float>(c.samples), &error);
        EXPECT_EQ(clip != nullptr, c.ok) << c.what;
        EXPECT_EQ(error.empty(), c.ok) << c.what << ": " << error;
    }
    EXPECT_EQ(AudioClip::fromFloat("nan", 1, 8000, {0, std::nanf("")}), nullptr);
}

TEST(AudioClip, SamplesAreScaledAndTimed) {
    auto stereo = AudioClip::fromInt16("bg", 2, 8000, {-32768, 16384, 0, 0});
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->frameCount(), 2u);
    EXPECT_DOUBLE_EQ(stereo->length(), 2.0 / 8000);
    EXPECT_FLOAT_EQ(stereo->samples()[0], -1.0f);
    EXPECT_FLOAT_EQ(stereo->samples()[1], 0.5f);
    auto loud = AudioClip::fromFloat("loud", 1, 8000, {3.0f, -2.0f});
    EXPECT_EQ(loud->samples(), (std::vector<float>{1.0f, -1.0f}));
}

// A renderer that counts its calls and makes `frames` mono frames of a ramp that starts past −1
// (so clamping shows) and ends past 1.
struct CountingRenderer {
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::size_t frames = 0;
    std::vector<float> operator()() const {
        ++*calls;
        std::vector<float> out(frames);
        for (std::size_t i = 0; i < frames; ++i) out[i] = -1.5f + 3.0f * static_cast<float>(i) / static_cast<float>(frames);
        return out;
    }
};

TEST(AudioClip, ARenderedClipIsMadeWhenFirstReadAndEqualsTheSamePcmGivenUpFront) {
    const CountingRenderer ramp{.frames = 4000};
    std::string error;
    auto lazy = AudioClip::fromRenderer("ramp", 1, 8000, ramp.frames, ramp, &error);
    ASSERT_NE(lazy, nullptr) << error;
    EXPECT_EQ(lazy->frameCount(), 4000u);
    EXPECT_DOUBLE_EQ(lazy->length(), 0.5);
    EXPECT_FALSE(lazy->holdsSamples());
    EXPECT_EQ(*ramp.calls, 0) << "its length is known without making it";

    // Sample for sample what the same PCM gives when handed over at once, clamping included.
    auto eager = AudioClip::fromFloat("ramp", 1, 8000, ramp());
    *ramp.calls = 0;
    ASSERT_NE(eager, nullptr);
    EXPECT_EQ(lazy->samples(), eager->samples());
    EXPECT_EQ(lazy->samples().front(), -1.0f);
    EXPECT_EQ(*ramp.calls, 1) << "made once, then kept";
    EXPECT_TRUE(lazy->holdsSamples());

    // Given back, and made again only when asked for.
    lazy->releaseSamples();
    EXPECT_FALSE(lazy->holdsSamples());
    EXPECT_EQ(*ramp.calls, 1);
    EXPECT_EQ(lazy->samples(), eager->samples());
    EXPECT_EQ(*ramp.calls, 2);

    // A clip made from samples cannot make them again, so it keeps them.
    eager->releaseSamples();
    EXPECT_TRUE(eager->holdsSamples());
    EXPECT_EQ(eager->samples().size(), 4000u);

    // Stereo: frames are pairs of samples.
    auto stereo = AudioClip::fromRenderer("st", 2, 8000, 2, [] { return std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}; });
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->frameCount(), 2u);
    EXPECT_EQ(stereo->samples(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST(AudioClip, ARendererThatFailsLeavesASilentClipOfTheSameLength) {
    // Refused before anything is made.
    struct Refused {
        const char* what;
        int channels, rate;
        std::size_t frames;
        bool renderer;
    };
    const Refused refused[] = {
        {"three channels", 3, 8000, 10, true},
        {"rate too low", 1, 100, 10, true},
        {"no renderer", 1, 8000, 10, false},
        {"more frames than memory", 2, 8000, static_cast<std::size_t>(-1) / 4, true},
    };
    for (const Refused& r : refused) {
        std::string error;
        AudioRenderer render;
        if (r.renderer) render = [] { return std::vector<float>(10); };
        EXPECT_EQ(AudioClip::fromRenderer("c", r.channels, r.rate, r.frames, render, &error), nullptr) << r.what;
        EXPECT_NE(error.find("audio clip c: "), std::string::npos) << r.what << ": " << error;
    }

    // Refused once made: the clip keeps its length, has no samples, says why, and its renderer
    // is not asked again.
    struct Bad {
        const char* what;
        std::size_t frames;
        std::function<std::vector<float>()> make;
        const char* reason;
    };
    const Bad bad[] = {
        {"too short", 4, [] { return std::vector<float>(3, 0.5f); }, "its renderer made 3 samples, 4 expected"},
        {"too long", 2, [] { return std::vector<float>(3, 0.5f); }, "its renderer made 3 samples, 2 expected"},
        {"not a number", 2, [] { return std::vector<float>{0.5f, std::nanf("")}; }, "a sample is not a finite number"},
        {"infinite", 2, [] { return std::vector<float>{HUGE_VALF, 0}; }, "a sample is not a finite number"},
        {"throws", 2, []() -> std::vector<float> { throw std::runtime_error("out of notes"); },
         "its renderer failed: out of notes"},
        {"throws something else", 2, []() -> std::vector<float> { throw 42; }, "its renderer failed: unknown exception"},
    };
    for (const Bad& b : bad) {
        int calls = 0;
        auto clip = AudioClip::fromRenderer("c", 1, 8000, b.frames, [&] {
            ++calls;
            return b.make();
        });
        ASSERT_NE(clip, nullptr) << b.what;
        EXPECT_TRUE(clip->renderError().empty()) << b.what;
        EXPECT_TRUE(clip->samples().empty()) << b.what;
        EXPECT_EQ(clip->renderError(), b.reason) << b.what;
        EXPECT_EQ(clip->frameCount(), b.frames) << b.what;
        clip->releaseSamples();
        EXPECT_TRUE(clip->samples().empty()) << b.what;
        EXPECT_EQ(calls, 1) << b.what;
    }
}

TEST_F(AudioTest, HeadlessSoundsAreTimedAndTracedWithoutMakingTheirSamples) {
    const CountingRenderer music{.frames = 800}, pop{.frames = 1600};
    auto bg = AudioClip::fromRenderer("bg", 1, 8000, music.frames, music);
    auto one = AudioClip::fromRenderer("pop", 1, 8000, pop.frames, pop);
    as.setClip(bg);
    as.setLoop(true);
    as.play();
    as.playOneShot(one, 0.5f);
    ASSERT_EQ(sounds().size(), 2u);
    EXPECT_EQ(sounds()[1]["clip"], "pop");
    w->runFor(0.15, testworld::kStep);
    EXPECT_EQ(as.oneShotsPlaying(), 1);
    w->runFor(0.1, testworld::kStep);
    EXPECT_EQ(as.oneShotsPlaying(), 0) << "over after its 0.2 s";
    EXPECT_TRUE(as.isPlaying());
    as.stop();
    EXPECT_EQ(device.requestCount(), 3u);
    EXPECT_EQ(*music.calls + *pop.calls, 0) << "the silent device never reads samples";
}

TEST_F(AudioTest, OneShotsOverlapAndEndAfterTheirLength) {
    auto button = clipOf("buttonsound", 0.2);
    auto unlock = clipOf("unlockfood", 0.5);
    as.setVolume(0.8f);
    as.playOneShot(button);
    as.playOneShot(button, 0.5f);
    as.playOneShot(unlock);
    EXPECT_EQ(as.oneShotsPlaying(), 3);
    EXPECT_TRUE(as.isPlaying());
    ASSERT_EQ(device.requests().size(), 3u);

    const auto lines = sounds();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["clip"], "buttonsound");
    EXPECT_EQ(lines[0]["obj"], "Mainmanager");
    EXPECT_DOUBLE_EQ(lines[0]["volume"].get<double>(), 0.8);
    EXPECT_DOUBLE_EQ(lines[1]["volume"].get<double>(), 0.4);
    EXPECT_EQ(lines[2]["loop"], false);

    // Sounds run on the unscaled clock: a paused game does not hold them.
    w->time().timeScale = 0;
    w->runFor(0.3, testworld::kStep);
    EXPECT_EQ(as.oneShotsPlaying(), 1);
    w->runFor(0.3, testworld::kStep);
    EXPECT_FALSE(as.isPlaying());
}

TEST_F(AudioTest, LoopingMusicPlaysUntilStoppedAndFollowsTheVolume) {
    auto bg = clipOf("bg", 0.1);
    as.setClip(bg);
    as.setLoop(true);
    as.play();
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_EQ(sounds()[0]["loop"], true);
    EXPECT_DOUBLE_EQ(sounds()[0]["volume"].get<double>(), 1.0);
    as.playOneShot(clipOf("weightcheck", 0.1), 0.5f);

    w->runFor(1.0, testworld::kStep);
    EXPECT_TRUE(as.isPlaying());
    EXPECT_EQ(as.oneShotsPlaying(), 0);

    // A fade to silence reaches the looping voice on the device.
    as.setVolume(0.25f);
    const auto& last = device.requests().back();
    EXPECT_EQ(last.kind, "volume");
    EXPECT_EQ(last.voice, device.requests()[0].voice);
    EXPECT_FLOAT_EQ(last.volume, 0.25f);

    as.stop();
    EXPECT_FALSE(as.isPlaying());
    EXPECT_EQ(device.requests().back().kind, "stop");
    EXPECT_EQ(device.openVoices(), 1u);  // the finished one-shot was never stopped by us
}

// A long headless run plays thousands of sounds: the device keeps a bounded record (the latest
// requests, a mixer's worth of open voices) while the trace still lists every sound.
TEST_F(AudioTest, ALongRunKeepsABoundedRecord) {
    as.setClip(clipOf("bg", 1));
    as.setLoop(true);
    as.play();
    auto button = clipOf("buttonsound", 0.01);
    constexpr int kPlays = 10'000;
    for (int i = 0; i < kPlays; ++i) {
        if (i % 100 == 0) as.setVolume(0.9f);  // reaches the music only: the last one-shot has ended
        as.playOneShot(button, (i % 2) ? 0.5f : 1.0f);
        w->step(testworld::kStep);
    }
    const std::uint64_t made = 1 + kPlays + kPlays / 100;
    EXPECT_EQ(device.requestCount(), made);
    EXPECT_LE(device.requests().size(), HeadlessAudioDevice::kKeptRequests);
    ASSERT_FALSE(device.requests().empty());
    EXPECT_EQ(device.requests().back().kind, "play");
    EXPECT_EQ(device.requests().back().voice, static_cast<VoiceId>(1 + kPlays));  // ids count every play
    EXPECT_EQ(device.openVoices(), HeadlessAudioDevice::kVoices);

    // The looping music was kept open while the old one-shots made room: stopping it closes it.
    EXPECT_EQ(as.oneShotsPlaying(), 0);
    as.stop();
    EXPECT_EQ(device.requests().back().kind, "stop");
    EXPECT_EQ(device.requests().back().voice, 1u);
    EXPECT_EQ(device.openVoices(), HeadlessAudioDevice::kVoices - 1);
    EXPECT_EQ(sounds().size(), static_cast<std::size_t>(1 + kPlays));
}

TEST_F(AudioTest, VolumeIsClampedAndScalesOneShots) {
    as.setVolume(3);
    EXPECT_FLOAT_EQ(as.volume(), 1);
    as.setVolume(-1);
    EXPECT_FLOAT_EQ(as.volume(), 0);
    as.setVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(as.volume(), 0);
    // With sound switched off through the volume, a one-shot still plays, silently, and says so.
    as.playOneShot(clipOf("unlockfood", 0.2));
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_DOUBLE_EQ(sounds()[0]["volume"].get<double>(), 0.0);

    as.setVolume(1);
    as.playOneShot(clipOf("lc", 0.2), 0.5f);
    as.setVolume(0.5f);
    EXPECT_FLOAT_EQ(device.requests().back().volume, 0.25f);  // the one-shot keeps its scale
}

TEST_F(AudioTest, PlayRestartsTheMainClipAndLeavesOneShots) {
    as.setClip(clipOf("bg", 2));
    as.play();
    as.playOneShot(clipOf("buttonsound", 2));
    as.play();
    ASSERT_EQ(device.requests().size(), 4u);
    EXPECT_EQ(device.requests()[2].kind, "stop");
    EXPECT_EQ(device.requests()[2].voice, device.requests()[0].voice);
    EXPECT_EQ(as.oneShotsPlaying(), 1);
    EXPECT_EQ(sounds().size(), 3u);
}

TEST_F(AudioTest, ASourceThatGoesOffFallsSilent) {
    as.setClip(clipOf("bg", 5));
    as.play();
    obj.setActive(false);
    EXPECT_FALSE(as.isPlaying());
    EXPECT_EQ(device.openVoices(), 0u);
    as.play();
    as.playOneShot(clipOf("lf", 1));
    EXPECT_FALSE(as.isPlaying());
    EXPECT_EQ(sounds().size(), 1u);  // nothing started while off

    // playOnAwake starts the clip when the source comes back.
    as.playOnAwake = true;
    obj.setActive(true);
    EXPECT_TRUE(as.isPlaying());
    w->destroyImmediate(obj);
    EXPECT_EQ(device.openVoices(), 0u);
}

TEST_F(AudioTest, NullOneShotIsAnErrorNotACrash) {
    as.playOneShot(nullptr);
    EXPECT_FALSE(as.isPlaying());
    bool logged = false;
    for (const auto& l : w->trace().linesOf("log"))
        if (l.dump().find("PlayOneShot was called with a null AudioClip") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
}

TEST(AudioSourceWithoutDevice, BehavesTheSameSilently) {
    auto w = testworld::makeWorld();
    auto& as = w->createObject("musicaudiosource").addComponent<AudioSource>(clipOf("bg2", 0.5));
    as.play();
    EXPECT_TRUE(as.isPlaying());
    EXPECT_EQ(w->trace().linesOf("sound").size(), 1u);
    w->runFor(0.6, testworld::kStep);
    EXPECT_FALSE(as.isPlaying());
}
