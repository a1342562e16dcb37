/*
 * Checks SpreadPicture, which holds either encoded bytes or pixels. A picture made from JPEG bytes
 * reports its size and gives pixels through image(), and under a cache budget that fits about one
 * image, every picture still decodes to its own colour. A picture made from pixels has no encoded
 * bytes. Empty or unreadable bytes and a null image give a null picture, and a truncated file can
 * be decoded without crashing.
 */
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "records.h"

namespace {
// Encodes through an in-memory QBuffer as JPEG at quality 90, so the tests need no files.
QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

QImage filled(QColor colour, QSize size = QSize(64, 32)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(SpreadPicture, EncodedPictureKnowsItsSizeAndDecodesOnDemand) {
    const SpreadPicture picture = SpreadPicture::fromEncoded(jpegOf(filled(Qt::red)));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(64, 32));
    EXPECT_FALSE(picture.encoded().isEmpty());
    const QImage decoded = picture.image();
    ASSERT_EQ(decoded.size(), QSize(64, 32));
    // JPEG is lossy, so the red channel is only required to be above 200, not exactly 255.
    EXPECT_GT(qRed(decoded.pixel(10, 10)), 200);
}

TEST(SpreadPicture, EvictedPicturesDecodeAgainCorrectly) {
    // A budget that holds about one picture: the others fall out and come back from their bytes.
    SpreadPicture::setCacheBudget(64 * 32 * 4 + 1024);
    std::vector<SpreadPicture> pictures;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (const QColor& colour : colours)
        pictures.push_back(SpreadPicture::fromEncoded(jpegOf(filled(colour))));
    // The second round asks again for pictures the first round decoded, after later ones have
    // needed the room.
    for (int round = 0; round < 2; ++round) {
        EXPECT_GT(qRed(pictures[0].image().pixel(5, 5)), 200);
        EXPECT_GT(qGreen(pictures[1].image().pixel(5, 5)), 200);
        EXPECT_GT(qBlue(pictures[2].image().pixel(5, 5)), 200);
    }
    // Sets a 64 MiB budget so that later tests do not run under the tiny one.
    SpreadPicture::setCacheBudget(64LL * 1024 * 1024);
}

TEST(SpreadPicture, PixelsAndBadBytes) {
    // The QImage converts to a pixel picture, which carries no encoded bytes.
    const SpreadPicture pixels = filled(Qt::white, QSize(10, 5));
    EXPECT_EQ(pixels.size(), QSize(10, 5));
    EXPECT_TRUE(pixels.encoded().isEmpty());
    EXPECT_EQ(pixels.image().size(), QSize(10, 5));

    // A file cut short after its header still knows its size; decoding it must not crash.
    const SpreadPicture truncated = SpreadPicture::fromEncoded(jpegOf(filled(Qt::red)).left(400));
    (void)truncated.image();
    EXPECT_TRUE(SpreadPicture::fromEncoded(QByteArray()).isNull());
    EXPECT_TRUE(SpreadPicture::fromEncoded("not a picture").isNull());
    EXPECT_TRUE(SpreadPicture(QImage()).isNull());
}
} // namespace
