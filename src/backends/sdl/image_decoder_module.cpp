// The picture decoder module: PictureFileDecoder behind two C entry points, for the headless
// program to load when it first decodes a picture (see lazy_image_decoder.h).
#include "backends/sdl/image_decoder_module.h"

#include <new>

#include "backends/sdl/picture_file_decoder.h"

extern "C" {

__attribute__((visibility("default"))) engine::ImageDecoder* weighin_image_decoder_create() {
    return new (std::nothrow) backends::sdl::PictureFileDecoder();
}

__attribute__((visibility("default"))) void weighin_image_decoder_destroy(engine::ImageDecoder* decoder) {
    delete decoder;
}

}  // extern "C"
