// The picture decodes' worker and their hand-over on the main thread.
#include "engine/media/threaded_picture_decodes.h"

#include <utility>

namespace engine {

ThreadedPictureDecodes::~ThreadedPictureDecodes() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
    failPending();
}

PictureDecode ThreadedPictureDecodes::decode(std::vector<std::uint8_t> bytes, PictureFit fit) {
    std::shared_ptr<Job> job = newJob(fit);
    job->bytes = std::move(bytes);
    pending_.push_back(job);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    changed_.notify_all();
    return PictureDecode(job->outcome);
}

void ThreadedPictureDecodes::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::shared_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        std::string error;
        std::shared_ptr<Texture> texture = Texture::decode(decoder_, job->bytes, job->fit, &error);
        std::vector<std::uint8_t>().swap(job->bytes);  // the file is not needed any more
        lock.lock();
        job->texture = std::move(texture);
        job->error = std::move(error);
        job->finished = true;
        changed_.notify_all();
    }
}

void ThreadedPictureDecodes::poll() {
    ++polls_;
    std::unique_lock lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
        Job& job = **it;
        const bool due = job.duePoll != 0 && job.duePoll <= polls_;
        if (due) changed_.wait(lock, [&job] { return job.finished; });
        // A decode on a fixed hand-over never comes early: the frame it reaches the game must
        // not depend on how fast this machine decodes.
        if (job.finished && (job.duePoll == 0 || due)) {
            handOver(job);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
