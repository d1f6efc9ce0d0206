// A throw-away certificate for TLS tests, made with OpenSSL: a key and a self-signed
// certificate for one host name or address, written as PEM files.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

/// The PEM files of a self-signed certificate.
struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

/// Writes `<folder>/<stem>.crt` and `<folder>/<stem>.key` for the subject alternative name
/// `altName` (e.g. "IP:127.0.0.1" or "DNS:elsewhere.test"); throws std::runtime_error on failure.
TlsFiles writeSelfSignedCertificate(const std::filesystem::path& folder, const std::string& stem,
                                    const std::string& altName);

}  // namespace testsupport
