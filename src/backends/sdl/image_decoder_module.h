// The entry points of the picture decoder module: a C factory and its matching release, looked
// up by name after dlopen.
#pragma once

#include "engine_api/texture.h"

namespace backends::sdl {

/// Makes the module's decoder (an PictureFileDecoder); null when it cannot start.
using ImageDecoderCreate = engine::ImageDecoder* (*)();
/// Releases a decoder the module made.
using ImageDecoderDestroy = void (*)(engine::ImageDecoder*);

inline constexpr const char* kImageDecoderCreate = "weighin_image_decoder_create";
inline constexpr const char* kImageDecoderDestroy = "weighin_image_decoder_destroy";

}  // namespace backends::sdl
