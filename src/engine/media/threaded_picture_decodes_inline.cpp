// The picture decodes where a program has no threads (the web build): each picture is decoded
// when it is asked for, on the calling thread, and handed over as the threaded version hands it
// over (at the first poll, or at the Nth poll on a fixed hand-over), so a fixed-step run reaches
// the game at the same frame as the native one.
#include "engine/media/threaded_picture_decodes.h"

namespace engine {

ThreadedPictureDecodes::~ThreadedPictureDecodes() { failPending(); }

PictureDecode ThreadedPictureDecodes::decode(std::vector<std::uint8_t> bytes, PictureFit fit) {
    std::shared_ptr<Job> job = newJob(fit);
    job->texture = Texture::decode(decoder_, bytes, fit, &job->error);
    job->finished = true;
    pending_.push_back(job);
    return PictureDecode(job->outcome);
}

void ThreadedPictureDecodes::work() {}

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
