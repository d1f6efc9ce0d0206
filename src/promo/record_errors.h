// The two ways reading or writing a record can fail, raised to the caller as exceptions.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace promo {

/// A text that is not valid JSON or XML, or does not have the record's shape.
class RecordParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    /// A syntax error at byte `offset` (counted from 0; the text's length for its end) of the
    /// text that was read; `reason` says what was wrong there, `message` is the whole error text.
    RecordParseError(const std::string& message, std::size_t offset, std::string reason)
        : std::runtime_error(message), offset_(offset), reason_(std::move(reason)) {}

    /// Where a syntax error was found; none for errors of shape or nesting.
    const std::optional<std::size_t>& offset() const noexcept { return offset_; }
    /// What was wrong at offset(), without the position; empty without an offset.
    const std::string& reason() const noexcept { return reason_; }

private:
    std::optional<std::size_t> offset_;
    std::string reason_;
};

/// A record file that could not be read or written.
class RecordIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace promo
