// What the threaded and the inline picture decodes share: the outcome handed to the game, the
// poll a fixed hand-over is due at, and the outcomes failed at shut-down.
#include <utility>

#include "engine/media/threaded_picture_decodes.h"

namespace engine {

ThreadedPictureDecodes::ThreadedPictureDecodes(ImageDecoder& decoder, HandOver handOver)
    : decoder_(decoder), handOver_(handOver) {}

std::shared_ptr<ThreadedPictureDecodes::Job> ThreadedPictureDecodes::newJob(PictureFit fit) const {
    auto job = std::make_shared<Job>();
    job->fit = fit;
    job->duePoll = handOver_.polls > 0 ? polls_ + static_cast<std::uint64_t>(handOver_.polls) : 0;
    job->outcome = std::make_shared<PictureDecodeOutcome>();
    return job;
}

void ThreadedPictureDecodes::handOver(Job& job) {
    job.outcome->texture = std::move(job.texture);
    job.outcome->error = job.outcome->texture ? std::string() : std::move(job.error);
    if (!job.outcome->texture && job.outcome->error.empty()) job.outcome->error = "the picture could not be decoded";
    job.outcome->done = true;
}

void ThreadedPictureDecodes::failPending() {
    for (const std::shared_ptr<Job>& job : pending_) {
        job->outcome->error = "the picture decoder was shut down";
        job->outcome->done = true;
    }
}

}  // namespace engine
