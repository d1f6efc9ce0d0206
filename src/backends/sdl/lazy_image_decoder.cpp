// Loading the picture decoder module on first use, with dlopen.
#include "backends/sdl/lazy_image_decoder.h"

#include <utility>

#include "backends/loadable_module.h"
#include "backends/sdl/image_decoder_module.h"

namespace backends::sdl {

LazyImageDecoder::LazyImageDecoder() : LazyImageDecoder(WEIGHIN_IMAGE_DECODER_MODULE) {}

LazyImageDecoder::LazyImageDecoder(std::string modulePath) : path_(std::move(modulePath)) {}

LazyImageDecoder::~LazyImageDecoder() {
    // The module stays mapped until the process ends, as its codecs expect.
    if (decoder_) destroy_(decoder_);
}

bool LazyImageDecoder::load() {
    std::lock_guard lock(loading_);
    if (tried_) return decoder_ != nullptr;
    tried_ = true;
    void* module = openModule(path_, "picture decoder", loadError_);
    if (!module) return false;
    auto create = moduleEntry<ImageDecoderCreate>(module, kImageDecoderCreate);
    destroy_ = moduleEntry<ImageDecoderDestroy>(module, kImageDecoderDestroy);
    if (!create || !destroy_) {
        loadError_ = "the picture decoder " + path_ + " lacks its entry points";
        return false;
    }
    decoder_ = create();
    if (!decoder_) loadError_ = "the picture decoder " + path_ + " could not start";
    return decoder_ != nullptr;
}

bool LazyImageDecoder::decodeToFit(std::span<const std::uint8_t> bytes, engine::PictureFit fit,
                                   engine::DecodedImage& out, std::string* error) {
    if (!load()) {
        if (error) *error = loadError_;
        return false;
    }
    // Once loaded, the decoder is never replaced, and it keeps no state between calls.
    return decoder_->decodeToFit(bytes, fit, out, error);
}

}  // namespace backends::sdl
