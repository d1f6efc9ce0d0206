// The generated clips: their lengths are known before anything is synthesised, and the samples
// made on demand are, bit for bit, the ones the game has always played.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/generated_audio.h"

namespace {

// FNV-1a over the bits of every sample: a change to any one sample changes it.
std::uint64_t fingerprint(const std::vector<float>& samples) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (float s : samples) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &s, sizeof bits);
        for (int b = 0; b < 4; ++b) {
            h ^= (bits >> (8 * b)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

TEST(GeneratedAudio, LengthsAreKnownAtOnceAndTheSamplesAreTheOnesAlwaysMade) {
    // Frame counts and fingerprints of the clips as they were synthesised when every clip was
    // made in full at start: the music, the jingles and the effects must sound exactly the same.
    struct Expected {
        const char* name;
        std::size_t frames;
        std::uint64_t fingerprint;
    };
    const Expected expected[] = {
        {"bg", 176400u, 0xd58e9439e8f641b7ull},        {"bg2", 160364u, 0x33cf8c46f9b94bc4ull},
        {"lc", 37485u, 0xc5ad566eec4d63fdull},         {"lf", 37485u, 0xb6bfb12a4edf374bull},
        {"weightcheck", 50715u, 0xee7671af136f2cdfull}, {"buttonsound", 1544u, 0x9b4b118fb4b56798ull},
        {"unlockfood", 28665u, 0x75750cc3c691ec70ull},
    };
    const content::GameClips c = content::makeGameClips();
    const std::shared_ptr<engine::AudioClip> clips[] = {c.bg, c.bg2, c.lc, c.lf, c.weightcheck, c.buttonsound, c.unlockfood};
    ASSERT_EQ(std::size(clips), std::size(expected));
    for (std::size_t i = 0; i < std::size(clips); ++i) {
        const engine::AudioClip& clip = *clips[i];
        const Expected& e = expected[i];
        EXPECT_EQ(clip.name(), e.name);
        EXPECT_EQ(clip.channels(), 1) << e.name;
        EXPECT_EQ(clip.frequency(), content::kClipSampleRate) << e.name;
        EXPECT_EQ(clip.frameCount(), e.frames) << e.name;
        EXPECT_FALSE(clip.holdsSamples()) << e.name << " is synthesised before anything needs it";

        ASSERT_EQ(clip.samples().size(), e.frames) << e.name << ": the length known up front is the length made";
        EXPECT_TRUE(clip.renderError().empty()) << e.name << ": " << clip.renderError();
        EXPECT_EQ(fingerprint(clip.samples()), e.fingerprint) << e.name << " sounds different";

        // Given back and made again, the samples are the same.
        clip.releaseSamples();
        EXPECT_FALSE(clip.holdsSamples()) << e.name;
        EXPECT_EQ(fingerprint(clip.samples()), e.fingerprint) << e.name << " made a second time";
    }
}

}  // namespace
