// checkJpeg: header first (so a huge declared size is refused before any allocation), then a
// full decode into a scratch buffer, since a picture that only starts well is no picture; and
// the encoder that writes an upload's pixels anew.
#include "jpeg_check.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace studio {

JpegCheck checkJpeg(std::span<const std::uint8_t> bytes, int maxSide, bool keepPixels) {
    JpegCheck result;
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        result.error = "not a JPEG picture";
        return result;
    }
    const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    if (!decoder) {
        result.error = "the JPEG decoder could not start";
        return result;
    }
    int subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(decoder.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &result.width,
                            &result.height, &subsampling, &colourspace) != 0) {
        result.error = std::string("not a readable JPEG picture: ") + tjGetErrorStr2(decoder.get());
        return result;
    }
    // A print shop's CMYK picture is a valid JPEG the game's decoders cannot draw; the decoder's
    // own words for it ("Unsupported color conversion request") tell the operator nothing.
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) {
        result.error = "the picture is a CMYK JPEG (colours for print), which the game cannot show: "
                       "save it as an RGB JPEG (sRGB) and upload that";
        return result;
    }
        if (result.width <= 0 || result.height <= 0 || result.width > maxSide || result.height > maxSide) {
        result.error = "the picture is " + std::to_string(result.width) + "x" + std::to_string(result.height) +
                       " pixels; at most " + std::to_string(maxSide) + " on each side";
        return result;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(result.width) * result.height * 3);
    // TJFLAG_STOPONWARNING: a truncated or corrupt stream is refused, not padded with grey.
    if (tjDecompress2(decoder.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), pixels.data(),
                      result.width, 0, result.height, TJPF_RGB, TJFLAG_STOPONWARNING) != 0) {
        result.error = std::string("the JPEG picture does not decode: ") + tjGetErrorStr2(decoder.get());
        return result;
    }
    result.ok = true;
    if (keepPixels) result.rgb = std::move(pixels);
    return result;
}

std::string encodeJpeg(const JpegCheck& decoded, int quality) {
    if (!decoded.ok || decoded.rgb.size() != static_cast<std::size_t>(decoded.width) * decoded.height * 3) return {};
    const std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
    if (!encoder) return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(encoder.get(), decoded.rgb.data(), decoded.width, 0, decoded.height, TJPF_RGB, &out, &size,
                    TJSAMP_444, quality, TJFLAG_ACCURATEDCT) != 0) {
        tjFree(out);
        return {};
    }
    std::string bytes(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    return bytes;
}

}  // namespace studio
