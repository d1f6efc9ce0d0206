// An ImageDecoder for the headless program: the picture decoder lives in a module that is
// loaded with the first picture, so a run that decodes none never maps the codecs.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "engine_api/texture.h"

namespace backends::sdl {

/// Decodes through the PictureFileDecoder of the module at `modulePath` (image_decoder_module.cpp),
/// loading it on the first call, from whichever thread makes it. A module that cannot be loaded
/// fails every decode with the reason, and is tried only once.
class LazyImageDecoder final : public engine::ImageDecoder {
public:
    /// The module built with the program (its path is fixed when the program is built).
    LazyImageDecoder();
    explicit LazyImageDecoder(std::string modulePath);
    ~LazyImageDecoder() override;
    LazyImageDecoder(const LazyImageDecoder&) = delete;
    LazyImageDecoder& operator=(const LazyImageDecoder&) = delete;

    bool decodeToFit(std::span<const std::uint8_t> bytes, engine::PictureFit fit, engine::DecodedImage& out,
                     std::string* error) override;
    /// Whether the module has been loaded (for tests).
    bool loaded() const {
        std::lock_guard lock(loading_);
        return decoder_ != nullptr;
    }

private:
    bool load();
    std::string path_;
    mutable std::mutex loading_;
    bool tried_ = false;
    std::string loadError_;
    engine::ImageDecoder* decoder_ = nullptr;
    void (*destroy_)(engine::ImageDecoder*) = nullptr;
};

}  // namespace backends::sdl
