// The two ways reading or writing a record can fail, raised to the caller as exceptions.
#pragma once

#include <stdexcept>

namespace promo {

/// A text that is not valid JSON or XML, or does not have the record's shape.
class RecordParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A record file that could not be read or written.
class RecordIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace promo
