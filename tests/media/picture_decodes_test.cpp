// Pictures decoded off the frame loop: a window's poll never waits for a decode and hands each
// outcome over once it is there; a fixed-step run's poll hands it over at its fixed poll, never
// sooner, waiting for it then; failures and decodes left at shutdown end with a reason.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/media/threaded_picture_decodes.h"

using namespace engine;

namespace {

// A decoder that gives a 2 × 1 picture (or fails on the bytes {0}) once the test lets it go.
class GatedDecoder : public ImageDecoder {
public:
    bool decodeToFit(std::span<const std::uint8_t> bytes, PictureFit fit, DecodedImage& out, std::string* error) override {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_ > 0; });
        --released_;
        ++finished_;
        changed_.notify_all();
        if (bytes.size() == 1 && bytes[0] == 0) {
            if (error) *error = "not a picture";
            return false;
        }
        out.width = std::min(2, fit.maxWidth);
        out.height = 1;
        out.pixels.assign(static_cast<std::size_t>(out.width), Rgba8{10, 20, 30, 255});
        return true;
    }
    void release(int n = 1) {
        std::lock_guard lock(mutex_);
        released_ += n;
        changed_.notify_all();
    }
    void waitUntilFinished(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ >= n; });
    }
    void waitUntilStarted(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_ >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int released_ = 0, started_ = 0, finished_ = 0;
};

const std::vector<std::uint8_t> kPicture{1, 2, 3};

// Polls as a window's frames would until `decode` is handed over (the worker sets its outcome just
// after the decoder returns).
void pollUntilDone(ThreadedPictureDecodes& decodes, const PictureDecode& decode) {
    for (int frame = 0; frame < 100000 && !decode.isDone(); ++frame) {
        decodes.poll();
        std::this_thread::yield();
    }
}

}  // namespace

TEST(PictureDecodes, AWindowsPollNeverWaitsAndTakesEachPictureInOnceDecoded) {
    GatedDecoder decoder;
    ThreadedPictureDecodes decodes(decoder, {.polls = 0});
    const PictureDecode first = decodes.decode(kPicture, {8, 8});
    const PictureDecode second = decodes.decode({0}, {8, 8});
    decoder.waitUntilStarted(1);
    // The decoder is held: frames go on, nothing is handed over.
    for (int frame = 0; frame < 5; ++frame) decodes.poll();
    EXPECT_FALSE(first.isDone());
    EXPECT_EQ(decodes.pendingCount(), 2u);

    decoder.release();
    pollUntilDone(decodes, first);
    ASSERT_TRUE(first.succeeded());
    EXPECT_EQ(first.texture()->width(), 2);
    EXPECT_EQ(first.texture()->getPixel(0, 0), (Rgba8{10, 20, 30, 255}));
    EXPECT_FALSE(second.isDone());

    decoder.release();
    pollUntilDone(decodes, second);
    ASSERT_TRUE(second.isDone());
    EXPECT_FALSE(second.succeeded());
    EXPECT_EQ(second.error(), "not a picture");
    EXPECT_EQ(decodes.pendingCount(), 0u);
}

TEST(PictureDecodes, AFixedStepRunTakesEachPictureInAtItsPollNeitherSoonerNorLater) {
    GatedDecoder decoder;
    ThreadedPictureDecodes decodes(decoder, {.polls = 3});
    const PictureDecode early = decodes.decode(kPicture, {1, 1});
    decoder.release();  // decoded long before it is due
    decoder.waitUntilFinished(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // and its outcome recorded
    decodes.poll();
    decodes.poll();
    EXPECT_FALSE(early.isDone()) << "not before its third poll, however fast the machine";
    decodes.poll();
    ASSERT_TRUE(early.succeeded());
    EXPECT_EQ(early.texture()->width(), 1) << "shrunk to its fit";

    // A decode still running at its poll makes that poll wait for it.
    const PictureDecode late = decodes.decode(kPicture, {8, 8});
    decodes.poll();
    decodes.poll();
    std::thread releaser([&decoder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        decoder.release();
    });
    decodes.poll();
    EXPECT_TRUE(late.succeeded());
    releaser.join();
}

TEST(PictureDecodes, DecodesNotHandedOverEndWithAReasonWhenTheServiceGoes) {
    GatedDecoder decoder;
    PictureDecode pending;
    {
        ThreadedPictureDecodes decodes(decoder, {.polls = 0});
        pending = decodes.decode(kPicture, {8, 8});
        decodes.decode(kPicture, {8, 8});
        decoder.waitUntilStarted(1);
        decoder.release(2);  // lets the one it is on end; the other is dropped
    }
    EXPECT_TRUE(pending.isDone());
    EXPECT_FALSE(pending.succeeded());
    EXPECT_EQ(pending.error(), "the picture decoder was shut down");
}
