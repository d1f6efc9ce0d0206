// The picture decoder on the web build: the same PictureFileDecoder (libjpeg-turbo, libpng) the
// native programs load as a module, linked into the program (a page loads no modules), made with
// the first picture.
#include <new>
#include <utility>

#include "backends/sdl/lazy_image_decoder.h"
#include "backends/sdl/picture_file_decoder.h"

namespace backends::sdl {

LazyImageDecoder::LazyImageDecoder() : LazyImageDecoder(std::string{}) {}

LazyImageDecoder::LazyImageDecoder(std::string modulePath) : path_(std::move(modulePath)) {}

LazyImageDecoder::~LazyImageDecoder() {
    if (decoder_) destroy_(decoder_);
}

bool LazyImageDecoder::load() {
    std::lock_guard lock(loading_);
    if (tried_) return decoder_ != nullptr;
    tried_ = true;
    decoder_ = new (std::nothrow) PictureFileDecoder();
    destroy_ = [](engine::ImageDecoder* decoder) { delete decoder; };
    if (!decoder_) loadError_ = "the picture decoder could not start";
    return decoder_ != nullptr;
}

bool LazyImageDecoder::decodeToFit(std::span<const std::uint8_t> bytes, engine::PictureFit fit,
                                   engine::DecodedImage& out, std::string* error) {
    if (!load()) {
        if (error) *error = loadError_;
        return false;
    }
    return decoder_->decodeToFit(bytes, fit, out, error);
}

}  // namespace backends::sdl
