// Blowfish ECB with PKCS#7 padding.
#include <gtest/gtest.h>

#include "blowfish.h"

namespace {
/// The first cipher block of plain, which with ECB is the block cipher itself.
QByteArray firstBlock(const QByteArray& key, const QByteArray& plain) {
    return blowfishEncrypt(key, plain).left(8);
}
} // namespace

TEST(Blowfish, MatchesPublishedTestVectors) {
    // Published Blowfish vectors; the keys of 1, 7, 17 and 24 bytes show the key length is honoured.
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {"f0", "fedcba9876543210", "f9ad597c49db005e"},
        {"f0e1d2c3b4a596", "fedcba9876543210", "8bb77032f960629d"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f00", "fedcba9876543210", "03429e838ce2d14b"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677", "fedcba9876543210", "05044b62fa52d080"},
    };
    for (const Case& c : cases) {
        const QByteArray key = QByteArray::fromHex(c.key);
        EXPECT_EQ(firstBlock(key, QByteArray::fromHex(c.plain)).toHex(), QByteArray(c.cipher))
            << "key " << c.key;
    }
}

TEST(Blowfish, RoundTripPadsToWholeBlocks) {
    const QByteArray key("secret key");
    for (int length : {0, 1, 7, 8, 9, 16, 1000}) {
        QByteArray plain(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            plain[i] = static_cast<char>(i * 37);
        const QByteArray cipher = blowfishEncrypt(key, plain);
        // PKCS#7 always adds padding: a full block when the text already fills whole blocks.
        EXPECT_EQ(cipher.size(), (length / 8 + 1) * 8) << length;
        EXPECT_EQ(blowfishDecrypt(key, cipher), plain) << length;
    }
}

TEST(Blowfish, DecryptRefusesBadLengthAndBadPadding) {
    const QByteArray key("secret key");
    for (int length : {0, 7, 9, 15})
        EXPECT_EQ(blowfishDecrypt(key, QByteArray(length, 'x')), std::nullopt) << "length " << length;

    // With ECB each block stands alone, so a block of our choosing can be made the last one.
    struct Case {
        const char* name;
        QByteArray lastBlock;
    };
    const Case cases[] = {
        {"pad byte larger than a block", QByteArray("abcdefg\x09", 8)},
        {"pad byte zero", QByteArray("abcdefg\x00", 8)},
        {"pad bytes disagree", QByteArray("abcdef\x01\x02", 8)},
        {"plain text byte", QByteArray("abcdefgh", 8)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blowfishDecrypt(key, firstBlock(key, c.lastBlock)), std::nullopt) << c.name;
    EXPECT_EQ(blowfishDecrypt(key, firstBlock(key, QByteArray("abcdefg\x01", 8))), QByteArray("abcdefg"));
}
