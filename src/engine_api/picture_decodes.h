// Pictures decoded away from the frame loop: a downloaded file is handed to the service, decoded
// on another thread, and its texture comes back on the main thread in a frame the service picks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_api/texture.h"

namespace engine {

/// What one decode ended with; filled in by the service on the main thread.
struct PictureDecodeOutcome {
    /// True once the decode has ended, with a texture or an error.
    bool done = false;
    /// The picture, bottom row first (null on failure).
    std::shared_ptr<Texture> texture;
    /// Why there is no picture; empty on success.
    std::string error;
};

/// The game's handle on one decode; cheap to copy. A routine waits on it with a condition such
/// as `[decode] { return decode.isDone(); }`. Main thread only.
class PictureDecode {
public:
    /// A handle that refers to no decode.
    PictureDecode() = default;
    /// A handle on the given outcome.
    explicit PictureDecode(std::shared_ptr<const PictureDecodeOutcome> outcome) : outcome_(std::move(outcome)) {}

    /// True when the handle refers to a decode.
    bool isValid() const noexcept { return outcome_ != nullptr; }
    /// True once the decode has ended.
    bool isDone() const noexcept { return outcome_ && outcome_->done; }
    /// True when ended with a picture.
    bool succeeded() const noexcept { return isDone() && outcome_->texture != nullptr; }
    /// The picture once succeeded, otherwise null.
    std::shared_ptr<Texture> texture() const { return succeeded() ? outcome_->texture : nullptr; }
    /// Why the decode failed; empty otherwise.
    std::string error() const { return outcome_ ? outcome_->error : std::string("no decode"); }

private:
    std::shared_ptr<const PictureDecodeOutcome> outcome_;
};

/// Decodes picture files off the frame loop, polled once per frame. Contract:
/// - decode() returns at once: the file is decoded (within ImageDecoder's limits, shrunk to
///   `fit`) on a thread of the service's own, never inside a frame;
/// - outcomes reach their handles only inside poll(), on the main thread, and every decode ends
///   exactly once;
/// - which poll hands an outcome over is the service's policy: the first after the decode ends
///   (a window's frames never wait), or a fixed number of polls after the request, waiting for
///   the decode then if need be, so that a fixed-step run takes every picture in at the same
///   frame whatever the machine's speed;
/// - decodes not handed over when the service goes are ended with an error.
class PictureDecodes {
public:
    virtual ~PictureDecodes() = default;
    /// Starts decoding `bytes` (a PNG or JPEG file) to at most `fit`.
    virtual PictureDecode decode(std::vector<std::uint8_t> bytes, PictureFit fit) = 0;
    /// Hands over the outcomes that are due. Called once per frame.
    virtual void poll() = 0;
    /// The decodes whose outcome has not been handed over yet.
    virtual std::size_t pendingCount() const = 0;
};

}  // namespace engine
