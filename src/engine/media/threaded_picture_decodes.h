// PictureDecodes over an ImageDecoder on one worker thread of its own, started with the first
// picture: one decode at a time, so that the memory a decode takes is never multiplied.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine_api/picture_decodes.h"

namespace engine {

class ThreadedPictureDecodes final : public PictureDecodes {
public:
    /// When poll() hands an outcome over.
    struct HandOver {
        /// 0: at the first poll after the decode has ended (a window: no frame ever waits).
        /// N > 0: at the Nth poll after the request, waiting for the decode then if it has not
        /// ended (a fixed-step run: the same frame every time).
        int polls = 0;
    };

    /// Over `decoder`, which must outlive this service and may be called from its worker.
    ThreadedPictureDecodes(ImageDecoder& decoder, HandOver handOver);
    /// Stops the worker after the decode it is on; fails the outcomes not handed over.
    ~ThreadedPictureDecodes() override;
    ThreadedPictureDecodes(const ThreadedPictureDecodes&) = delete;
    ThreadedPictureDecodes& operator=(const ThreadedPictureDecodes&) = delete;

    /// Changes the policy for the decodes requested from now on.
    void setHandOver(HandOver handOver) { handOver_ = handOver; }

    PictureDecode decode(std::vector<std::uint8_t> bytes, PictureFit fit) override;
    void poll() override;
    std::size_t pendingCount() const override { return pending_.size(); }

private:
    // One decode: the worker owns `bytes`, `texture` and `error` until it sets `finished`.
    struct Job {
        std::vector<std::uint8_t> bytes;
        PictureFit fit;
        std::shared_ptr<Texture> texture;
        std::string error;
        bool finished = false;
        std::uint64_t duePoll = 0;  // 0: whenever it has finished
        std::shared_ptr<PictureDecodeOutcome> outcome;
    };
    // A job for a decode requested now, with its outcome and the poll it is due at.
    std::shared_ptr<Job> newJob(PictureFit fit) const;
    void work();
    void handOver(Job& job);
    // Fails every outcome not handed over (at shut-down).
    void failPending();

    ImageDecoder& decoder_;
    HandOver handOver_;
    std::uint64_t polls_ = 0;
    std::deque<std::shared_ptr<Job>> pending_;  // main thread only, in request order

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> queue_;  // waiting for the worker
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
