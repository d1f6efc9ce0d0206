// The picture decoder of the web build's headless program while it has no SDL2_image: every
// decode fails with the reason, as a native run whose decoder module cannot be loaded does.
#include <utility>

#include "backends/sdl/lazy_image_decoder.h"

namespace backends::sdl {

LazyImageDecoder::LazyImageDecoder() : LazyImageDecoder(std::string{}) {}

LazyImageDecoder::LazyImageDecoder(std::string modulePath) : path_(std::move(modulePath)) {}

LazyImageDecoder::~LazyImageDecoder() = default;

bool LazyImageDecoder::load() {
    tried_ = true;
    loadError_ = "no picture decoder in this build";
    return false;
}

bool LazyImageDecoder::decode(std::span<const std::uint8_t>, engine::DecodedImage&, std::string* error) {
    load();
    if (error) *error = loadError_;
    return false;
}

}  // namespace backends::sdl
