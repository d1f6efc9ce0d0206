// Reading a file the server sends or keeps whole, in one read at its size.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace studio {

/// The bytes of `file`, or none when it cannot be opened or read. Read at the file's size in one
/// go (a page's wasm is several megabytes); a file that grows meanwhile is read to its end.
std::optional<std::string> readFileBytes(const std::filesystem::path& file);

}  // namespace studio
