// Self-signed certificates for the TLS tests, through OpenSSL's EVP and X509 functions.
#include "self_signed_tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

}  // namespace

TlsFiles writeSelfSignedCertificate(const std::filesystem::path& folder, const std::string& stem,
                                    const std::string& altName) {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_RSA_gen(2048));
    require(key != nullptr, "key generation failed");
    std::unique_ptr<X509, CertificateDeleter> certificate(X509_new());
    require(certificate != nullptr, "X509_new failed");
    X509* cert = certificate.get();
    require(X509_set_version(cert, 2) == 1, "version");
    require(ASN1_INTEGER_set(X509_get_serialNumber(cert), 1) == 1, "serial");
    require(X509_gmtime_adj(X509_getm_notBefore(cert), -60) != nullptr, "not before");
    require(X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600) != nullptr, "not after");
    require(X509_set_pubkey(cert, key.get()) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(cert);
    require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("weighin test"),
                                       -1, -1, 0) == 1,
            "subject");
    require(X509_set_issuer_name(cert, name) == 1, "issuer");
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, altName},
                                     std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        require(extension != nullptr, "extension");
        const int added = X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
        require(added == 1, "add extension");
    }
    require(X509_sign(cert, key.get(), EVP_sha256()) > 0, "signing");

    TlsFiles files{folder / (stem + ".crt"), folder / (stem + ".key")};
    std::unique_ptr<std::FILE, FileCloser> certificateFile(std::fopen(files.certificate.c_str(), "wb"));
    require(certificateFile && PEM_write_X509(certificateFile.get(), cert) == 1, "writing the certificate");
    std::unique_ptr<std::FILE, FileCloser> keyFile(std::fopen(files.key.c_str(), "wb"));
    require(keyFile && PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "writing the key");
    return files;
}

}  // namespace testsupport
