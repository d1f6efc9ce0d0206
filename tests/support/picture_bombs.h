// Picture bombs for tests and benchmarks: PNG files whose few hundred kilobytes stand for a huge
// picture (one colour, deflated row by row, so making one never holds its pixels), as a hostile
// or careless image host could serve them.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

namespace bombdetail {

inline void putBe32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

inline void chunk(std::string& out, const char* type, const std::string& data) {
    putBe32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    putBe32(out, static_cast<std::uint32_t>(
                     ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace bombdetail

/// A PNG of `width` × `height` RGB pixels of one colour, compressed as hard as zlib can (an
/// 8192 × 8192 one is about 200 KB). With `interlaced` only the header says Adam7: the data stays
/// a plain row stream, so such a file is good for a refusal read from the header and nothing else.
inline std::string pngBomb(int width, int height, std::uint8_t r = 200, std::uint8_t g = 40, std::uint8_t b = 90,
                           bool interlaced = false) {
    using namespace bombdetail;
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBe32(header, static_cast<std::uint32_t>(width));
    putBe32(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(8);  // bit depth
    header += static_cast<char>(2);  // colour type: RGB
    header += static_cast<char>(0);  // compression
    header += static_cast<char>(0);  // filter method
    header += static_cast<char>(interlaced ? 1 : 0);
    chunk(out, "IHDR", header);

    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("zlib cannot start");
    std::vector<std::uint8_t> row(1 + static_cast<std::size_t>(width) * 3);
    row[0] = 0;  // no filter
    for (int x = 0; x < width; ++x) {
        row[1 + 3 * static_cast<std::size_t>(x)] = r;
        row[2 + 3 * static_cast<std::size_t>(x)] = g;
        row[3 + 3 * static_cast<std::size_t>(x)] = b;
    }
    std::string compressed;
    std::vector<std::uint8_t> buffer(1 << 16);
    auto drain = [&](int flush) {
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            compressed.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < height; ++y) {
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&z);
    chunk(out, "IDAT", compressed);
    chunk(out, "IEND", "");
    return out;
}

}  // namespace testsupport
