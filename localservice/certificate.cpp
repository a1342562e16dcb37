// Making and checking the image host's self-signed certificate with OpenSSL.
#include "certificate.h"

#include <cstdio>
#include <memory>

#include <QDir>
#include <QFile>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "localservicelog.h"

namespace {
// Ten years, counted in days from when the certificate is made.
constexpr long validDays = 3650;
// The extension value naming where the certificate is valid, so clients may reach the host either
// by address or by name.
constexpr const char* subjectAltName = "IP:127.0.0.1,DNS:localhost";

// One deleter overloaded for each OpenSSL type used here, so that Owned<T> frees each object with
// its own free function on every return path.
struct Deleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* cert) const { X509_free(cert); }
    void operator()(X509_EXTENSION* ext) const { X509_EXTENSION_free(ext); }
    void operator()(BIO* bio) const { BIO_free(bio); }
    void operator()(BIGNUM* bn) const { BN_free(bn); }
};
template <typename T> using Owned = std::unique_ptr<T, Deleter>;

// Empty when the file cannot be opened in the given mode; the path goes through the file-system
// encoding.
Owned<BIO> openFile(const QString& path, const char* mode) {
    return Owned<BIO>(BIO_new_file(QFile::encodeName(path).constData(), mode));
}

// True only when both files open, both parse as PEM, the key belongs to the certificate and its
// end date is still ahead; any other outcome makes ensure build a new pair.
bool matchingPairExists(const QString& certPath, const QString& keyPath) {
    const auto certBio = openFile(certPath, "r");
    const auto keyBio = openFile(keyPath, "r");
    if (!certBio || !keyBio)
        return false;
    const Owned<X509> cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    const Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    return cert && key && X509_check_private_key(cert.get(), key.get()) == 1 &&
           X509_cmp_current_time(X509_get0_notAfter(cert.get())) > 0;
}

bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is set as both issuer and subject in the context, as for a self-signed one.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const Owned<X509_EXTENSION> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

bool setRandomSerial(X509* cert) {
    const Owned<BIGNUM> serial(BN_new());
    // 63 random bits with no top bit forced, so the serial is never negative and stays below 2^63.
    return serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
           BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr;
}

Owned<X509> makeCertificate(EVP_PKEY* key) {
    Owned<X509> cert(X509_new());
    // Version value 2 means X.509 v3, which the extensions added below need.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !setRandomSerial(cert.get()))
        return nullptr;
    // An hour of slack, so that a clock a little behind does not reject a new certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // The end date is validDays days after the current time.
    X509_time_adj_ex(X509_getm_notAfter(cert.get()), static_cast<int>(validDays), 0, nullptr);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Velbo local service"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    // The public key must be set before signing so that the signature covers it.
    X509_set_pubkey(cert.get(), key);
    // The certificate is its own trust anchor, so it says it may sign (itself).
    const bool extended = addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
                          addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
                          addExtension(cert.get(), NID_ext_key_usage, "serverAuth") &&
                          addExtension(cert.get(), NID_subject_key_identifier, "hash") &&
                          addExtension(cert.get(), NID_subject_alt_name, subjectAltName);
    // If any extension or the signature fails, no certificate is returned at all, rather than a
    // partial one.
    if (!extended || X509_sign(cert.get(), key, EVP_sha256()) <= 0)
        return nullptr;
    return cert;
}

bool writePair(X509* cert, EVP_PKEY* key, const QString& certPath, const QString& keyPath) {
    // The key is written first; its file is then limited to read and write by its owner.
    const auto keyBio = openFile(keyPath, "w");
    if (!keyBio || PEM_write_bio_PrivateKey(keyBio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner);
    const auto certBio = openFile(certPath, "w");
    // If this write fails, only a key is left on disk; the next ensure finds no matching pair and
    // makes both again.
    return certBio && PEM_write_bio_X509(certBio.get(), cert) == 1;
}
} // namespace

namespace Certificate {

bool ensure(const QString& dir) {
    const QString certPath = QDir(dir).filePath(certificateFileName);
    const QString keyPath = QDir(dir).filePath(keyFileName);
    // A valid existing pair is kept, so the certificate the program trusts stays the same from one
    // start to the next.
    if (matchingPairExists(certPath, keyPath))
        return true;
    // P-256 rather than RSA: made in a millisecond, and every TLS client takes it.
    const Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    // A failed key generation skips the certificate and falls through to the warning.
    const Owned<X509> cert = key ? makeCertificate(key.get()) : nullptr;
    if (!cert || !writePair(cert.get(), key.get(), certPath, keyPath)) {
        qCWarning(lcLocalService) << "cannot make the image host's certificate in" << dir;
        return false;
    }
    return true;
}

} // namespace Certificate
