#include "tools/servers/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace standins {

namespace {

// Lets unique_ptr release OpenSSL objects with their matching free function.
template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are both the certificate itself, as a self-signed certificate needs.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

CertPtr makeCertificate(EVP_PKEY* key) {
    CertPtr cert(X509_new());
    if (!cert) return nullptr;
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F; // keep the serial positive
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);

    // Value 2 means X.509 version 3, which the extensions below require.
    X509_set_version(cert.get(), 2);
    // Valid from one hour before now until seven days after.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // Any failing extension or the signature yields nullptr, and the constructor then leaves
    // valid_ false.
    bool ok = addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
              addExtension(cert.get(), NID_subject_key_identifier, "hash") &&
              addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
              X509_sign(cert.get(), key, EVP_sha256()) > 0;
    return ok ? std::move(cert) : nullptr;
}

bool writePem(const std::filesystem::path& path, EVP_PKEY* key, X509* cert) {
    BIO* out = BIO_new_file(path.c_str(), "w");
    if (!out) return false;
    // A non-null key writes the unencrypted private key; otherwise the certificate is written.
    bool ok = key ? PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1
                  : PEM_write_bio_X509(out, cert) == 1;
    BIO_free(out);
    return ok;
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velnorit-cert-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the folder. On failure folder_ stays empty,
    // and the destructor then removes nothing.
    if (!::mkdtemp(tmpl.data())) return;
    folder_ = tmpl;
    certFile_ = folder_ / "cert.pem";
    keyFile_ = folder_ / "key.pem";
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) return;
    CertPtr cert = makeCertificate(key.get());
    valid_ = cert && writePem(keyFile_, key.get(), nullptr) && writePem(certFile_, nullptr, cert.get());
}

SelfSignedCertificate::~SelfSignedCertificate() {
    std::error_code ec;
    // Removes both PEM files with the folder; the error_code overload keeps the destructor from
    // throwing.
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

} // namespace standins
