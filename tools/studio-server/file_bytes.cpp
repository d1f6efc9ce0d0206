// readFileBytes: one read at the file's size, then whatever was added since.
#include "file_bytes.h"

#include <fstream>
#include <iterator>

namespace studio {

std::optional<std::string> readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // When the size is unknown this starts empty, and the append below reads the whole file.
    std::string bytes(error ? 0 : static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return std::nullopt;
    // Cuts the unused tail if the file shrank after it was measured.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // Still good only if the full size was read; a short read has set end-of-file.
    if (in) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace studio
