// The picture decodes where a program has no threads (the web build): each picture is decoded
// when it is asked for, on the calling thread, and handed over as the threaded version hands it
// over (at the first poll, or at the Nth poll on a fixed hand-over), so a fixed-step run reaches
// the game at the same frame as the native one.
#include <utility>

#include "engine/media/threaded_picture_decodes.h"

namespace engine {

ThreadedPictureDecodes::ThreadedPictureDecodes(ImageDecoder& decoder, HandOver handOver)
    : decoder_(decoder), handOver_(handOver) {}

ThreadedPictureDecodes::~ThreadedPictureDecodes() {
    for (const std::shared_ptr<Job>& job : pending_) {
        job->outcome->error = "the picture decoder was shut down";
        job->outcome->done = true;
    }
}

PictureDecode ThreadedPictureDecodes::decode(std::vector<std::uint8_t> bytes, PictureFit fit) {
    auto job = std::make_shared<Job>();
    job->fit = fit;
    job->duePoll = handOver_.polls > 0 ? polls_ + static_cast<std::uint64_t>(handOver_.polls) : 0;
    job->outcome = std::make_shared<PictureDecodeOutcome>();
    job->texture = Texture::decode(decoder_, bytes, fit, &job->error);
    job->finished = true;
    pending_.push_back(job);
    return PictureDecode(job->outcome);
}

void ThreadedPictureDecodes::work() {}

void ThreadedPictureDecodes::handOver(Job& job) {
    job.outcome->texture = std::move(job.texture);
    job.outcome->error = job.outcome->texture ? std::string() : std::move(job.error);
    if (!job.outcome->texture && job.outcome->error.empty()) job.outcome->error = "the picture could not be decoded";
    job.outcome->done = true;
}

void ThreadedPictureDecodes::poll() {
    ++polls_;
    for (auto it = pending_.begin(); it != pending_.end();) {
        Job& job = **it;
        // A decode on a fixed hand-over never comes early, as in the threaded version.
        if (job.duePoll == 0 || job.duePoll <= polls_) {
            handOver(job);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
