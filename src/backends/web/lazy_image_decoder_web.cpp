// The picture decoder on the web build: the same PictureFileDecoder (libjpeg-turbo, libpng) the
// native programs load as a module, linked into the program (a page loads no modules), made with
// the first picture (the decodes themselves are in ../sdl/lazy_image_decoder_decode.cpp).
#include <new>
#include <string>

#include "backends/sdl/lazy_image_decoder.h"
#include "backends/sdl/picture_file_decoder.h"

namespace backends::sdl {

LazyImageDecoder::LazyImageDecoder() : LazyImageDecoder(std::string{}) {}

bool LazyImageDecoder::load() {
    std::lock_guard lock(loading_);
    if (tried_) return decoder_ != nullptr;
    tried_ = true;
    decoder_ = new (std::nothrow) PictureFileDecoder();
    destroy_ = [](engine::ImageDecoder* decoder) { delete decoder; };
    if (!decoder_) loadError_ = "the picture decoder could not start";
    return decoder_ != nullptr;
}

}  // namespace backends::sdl
