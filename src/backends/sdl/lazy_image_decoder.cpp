// Loading the picture decoder module on first use, with dlopen (the decodes themselves are in
// lazy_image_decoder_decode.cpp).
#include "backends/sdl/lazy_image_decoder.h"

#include "backends/loadable_module.h"
#include "backends/sdl/image_decoder_module.h"

namespace backends::sdl {

LazyImageDecoder::LazyImageDecoder() : LazyImageDecoder(WEIGHIN_IMAGE_DECODER_MODULE) {}

// Each decode comes through here first; the lock makes threads that arrive during the first
// attempt wait for its outcome.
bool LazyImageDecoder::load() {
    std::lock_guard lock(loading_);
    if (tried_) return decoder_ != nullptr;
    // Set before the attempt, so a failure is final: loadError_ is never written again, and
    // decodeToFit() can read it without the lock.
    tried_ = true;
    void* module = openModule(path_, "picture decoder", loadError_);
    if (!module) return false;
    auto create = moduleEntry<ImageDecoderCreate>(module, kImageDecoderCreate);
    destroy_ = moduleEntry<ImageDecoderDestroy>(module, kImageDecoderDestroy);
    // Checked before anything is created, so a non-null decoder_ implies a usable destroy_.
    if (!create || !destroy_) {
        loadError_ = "the picture decoder " + path_ + " lacks its entry points";
        return false;
    }
    decoder_ = create();
    if (!decoder_) loadError_ = "the picture decoder " + path_ + " could not start";
    return decoder_ != nullptr;
}

}  // namespace backends::sdl
