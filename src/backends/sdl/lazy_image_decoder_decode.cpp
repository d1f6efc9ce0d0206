// What the lazy picture decoder does the same in every build: its decodes, the reason of a
// decoder that could not be made, and its end. Each build supplies how it makes the decoder
// (load() and the default constructor): the native one loads the module, the web one links it in.
#include <utility>

#include "backends/sdl/lazy_image_decoder.h"

namespace backends::sdl {

LazyImageDecoder::LazyImageDecoder(std::string modulePath) : path_(std::move(modulePath)) {}

LazyImageDecoder::~LazyImageDecoder() {
    // A loaded module stays mapped until the process ends, as its codecs expect.
    if (decoder_) destroy_(decoder_);
}

bool LazyImageDecoder::decodeToFit(std::span<const std::uint8_t> bytes, engine::PictureFit fit,
                                   engine::DecodedImage& out, std::string* error) {
    if (!load()) {
        if (error) *error = loadError_;
        return false;
    }
    // Once made, the decoder is never replaced, and it keeps no state between calls.
    return decoder_->decodeToFit(bytes, fit, out, error);
}

}  // namespace backends::sdl
