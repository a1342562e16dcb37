// The stored password's cipher: any bytes given to the decrypter are refused or decrypted without
// harm, and what it encrypts decrypts back.
#include <fuzzer/FuzzedDataProvider.h>

#include "blowfish.h"
#include "fuzzsupport.h"

namespace {
constexpr size_t longestKey = 80;
constexpr qsizetype longestAcceptedKey = 56;
constexpr qsizetype blockBytes = 8;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const QByteArray key = QByteArray::fromStdString(input.ConsumeRandomLengthString(longestKey));
    const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    // ECB under one key is a bijection on whole blocks: what decrypts encrypts back to the same bytes.
    const std::optional<QByteArray> plain = blowfishDecrypt(key, bytes);
    if (plain)
        FUZZ_CHECK(blowfishEncrypt(key, *plain) == bytes);

    const QByteArray cipher = blowfishEncrypt(key, bytes);
    FUZZ_CHECK(cipher.isEmpty() == (key.isEmpty() || key.size() > longestAcceptedKey));
    if (cipher.isEmpty())
        return 0;
    FUZZ_CHECK(cipher.size() % blockBytes == 0 && cipher.size() > bytes.size());
    FUZZ_CHECK(blowfishDecrypt(key, cipher) == bytes);
    return 0;
}
