// Blowfish ECB with PKCS#7 padding on OpenSSL 3's legacy provider.
#include "blowfish.h"

#include <memory>

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

struct LibraryFree {
    void operator()(OSSL_LIB_CTX* library) const { OSSL_LIB_CTX_free(library); }
};
struct ProviderUnload {
    void operator()(OSSL_PROVIDER* provider) const { OSSL_PROVIDER_unload(provider); }
};
struct CipherFree {
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

/// Blowfish lives in OpenSSL's legacy provider, which the default library context does not load.
/// A private context keeps that choice away from the rest of the process (curl's TLS included).
/// Members are released in reverse order: the cipher before the providers before the context.
struct BlowfishLibrary {
    BlowfishLibrary()
        : library(OSSL_LIB_CTX_new()), legacy(OSSL_PROVIDER_load(library.get(), "legacy")),
          base(OSSL_PROVIDER_load(library.get(), "default")),
          cipher(library ? EVP_CIPHER_fetch(library.get(), "BF-ECB", nullptr) : nullptr) {}

    std::unique_ptr<OSSL_LIB_CTX, LibraryFree> library;
    std::unique_ptr<OSSL_PROVIDER, ProviderUnload> legacy;
    std::unique_ptr<OSSL_PROVIDER, ProviderUnload> base;
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher;
};

const EVP_CIPHER* blowfishCipher() {
    static const BlowfishLibrary instance;
    return instance.cipher.get();
}

constexpr qsizetype kLongestKeyBytes = 56;

/// Runs the cipher over input; nullopt when OpenSSL refuses the key or the data (bad padding).
std::optional<QByteArray> transform(const QByteArray& key, const QByteArray& input, bool encrypt) {
    const EVP_CIPHER* cipher = blowfishCipher();
    // OpenSSL takes keys past Blowfish's 448 bits; other implementations do not, so neither do we.
    if (!cipher || key.isEmpty() || key.size() > kLongestKeyBytes)
        return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;
    const int mode = encrypt ? 1 : 0;
    // The key length must be set between choosing the cipher and giving the key; the default is
    // 16 bytes, whatever the key's real length.
    if (EVP_CipherInit_ex2(context.get(), cipher, nullptr, nullptr, mode, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())) != 1 ||
        EVP_CipherInit_ex2(context.get(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           nullptr, mode, nullptr) != 1)
        return std::nullopt;
    QByteArray output(input.size() + EVP_CIPHER_get_block_size(cipher), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out, &written,
                         reinterpret_cast<const unsigned char*>(input.constData()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    output.truncate(written + last);
    return output;
}

constexpr qsizetype kBlockBytes = 8;

} // namespace

QByteArray blowfishEncrypt(const QByteArray& key, const QByteArray& plain) {
    return transform(key, plain, true).value_or(QByteArray());
}

std::optional<QByteArray> blowfishDecrypt(const QByteArray& key, const QByteArray& cipher) {
    if (cipher.isEmpty() || cipher.size() % kBlockBytes != 0)
        return std::nullopt;
    return transform(key, cipher, false);
}
