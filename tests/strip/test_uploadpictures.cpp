// The pictures of an upload run, decoded a row ahead on a worker thread, with their large blocks
// used again from row to row.
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include "jpegfixtures.h"
#include "uploadpictures.h"

using namespace jpegfixtures;

namespace {
// One-colour RGB32 picture, used as a single page when 128 by 128 and as a spread when 256 by 128.
QImage solid(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Opaque white, the colour the first test expects on the empty half beside a padded end page.
constexpr QRgb white = 0xFFFFFFFF;
} // namespace

// Of five files, the single first and last pages come back padded to 2048 by 1024, the spread
// fills the same size, and the unreadable and missing files fail without stopping the rows after
// them.
TEST(UploadPictures, RowsComeAtSpreadWidthWithTheEndPagesPaddedAndBrokenFilesFailed) {
    const QStringList files = {
        writeFile(QStringLiteral("first.jpg"), jpeg(solid(128, 128, topLeft))),
        writeFile(QStringLiteral("spread.jpg"), jpeg(cornerPicture(256, 128))),
        writeFile(QStringLiteral("broken.jpg"), QByteArray("not a picture")),
        QStringLiteral("/no/such/file.jpg"),
        writeFile(QStringLiteral("last.jpg"), jpeg(solid(128, 128, bottomLeft))),
    };
    UploadPictures pictures(files, true, true);

    // The 128 by 128 page is scaled to 1024 high and fills the right half, so x 10 is white and x
    // 1100 shows the page.
    const UploadPictures::Row first = pictures.take(0);
    ASSERT_TRUE(first.decoded);
    ASSERT_EQ(first.picture.size(), QSize(2048, 1024));
    EXPECT_TRUE(near(first.picture.pixel(10, 500), white)) << "the first page lies on the right half";
    EXPECT_TRUE(near(first.picture.pixel(1100, 500), topLeft));

    // The 256 by 128 spread scales by 8 to 2048 by 1024; the corners are sampled 10 pixels in.
    const UploadPictures::Row spread = pictures.take(1);
    ASSERT_TRUE(spread.decoded);
    ASSERT_EQ(spread.picture.size(), QSize(2048, 1024));
    EXPECT_TRUE(near(spread.picture.pixel(10, 10), topLeft));
    EXPECT_TRUE(near(spread.picture.pixel(2037, 1013), bottomRight));

    // Bytes that are no JPEG and a path that does not exist both give an undecoded row with a null
    // picture.
    for (int row : {2, 3}) {
        const UploadPictures::Row failed = pictures.take(row);
        EXPECT_FALSE(failed.decoded) << "row " << row;
        EXPECT_TRUE(failed.picture.isNull()) << "row " << row;
    }

    // Mirror of row 0: the page fills the left half and the right half stays white.
    const UploadPictures::Row last = pictures.take(4);
    ASSERT_TRUE(last.decoded);
    ASSERT_EQ(last.picture.size(), QSize(2048, 1024));
    EXPECT_TRUE(near(last.picture.pixel(10, 500), bottomLeft)) << "the last page lies on the left half";
    EXPECT_TRUE(near(last.picture.pixel(1100, 500), white));
}

// The padding function is handed in and answers a null image, so the row still counts as decoded
// but carries no picture.
TEST(UploadPictures, APaddingThatFailsIsADecodedRowWithoutAPicture) {
    const QStringList files = {writeFile(QStringLiteral("page.jpg"), jpeg(solid(128, 128, topLeft))),
                               writeFile(QStringLiteral("spread.jpg"), jpeg(solid(256, 128, topRight)))};
    UploadPictures pictures(files, true, false, [](const QImage&, bool) { return QImage(); });
    const UploadPictures::Row padded = pictures.take(0);
    EXPECT_TRUE(padded.decoded);
    EXPECT_TRUE(padded.picture.isNull());
    // Row 1 is a 256 by 128 spread, which comes through unpadded with its own colour at (5, 5).
    EXPECT_TRUE(near(pictures.take(1).picture.pixel(5, 5), topRight)) << "the next row is not padded";
}

TEST(UploadPictures, EachRowIsItsOwnFileInAnyOrder) {
    const QRgb colours[] = {topLeft, topRight, bottomLeft, bottomRight};
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << writeFile(QStringLiteral("colour%1.jpg").arg(i), jpeg(solid(256, 128, colours[i])));
    // No padding function is given; every file is a 256 by 128 spread of its own colour, checked
    // at (100, 100).
    UploadPictures pictures(files, false, false, {});
    // Ahead of row 1 comes row 2, which is then not asked for; then back to the start.
    for (int row : {1, 3, 0, 2}) {
        const UploadPictures::Row taken = pictures.take(row);
        ASSERT_FALSE(taken.picture.isNull()) << "row " << row;
        EXPECT_TRUE(near(taken.picture.pixel(100, 100), colours[row])) << "row " << row;
    }
}

// Row 2 is already decoding ahead when row 1 is taken, so the first decode that can take the block
// freed from row 1 is row 3's.
TEST(UploadPictures, ABlockIsUsedAgainOnlyOnceTheCallerHasLetGoOfItsPicture) {
    const QRgb colours[] = {topLeft, topRight, bottomLeft, bottomRight, topLeft};
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << writeFile(QStringLiteral("block%1.jpg").arg(i), jpeg(solid(256, 128, colours[i])));
    UploadPictures pictures(files, false, false, {});

    // The caller keeps row 0, as a replaced spread's record keeps its picture.
    const QImage kept = pictures.take(0).picture;
    // Row 1's pixel address is noted, then the row is reset so that nothing holds its block.
    UploadPictures::Row second = pictures.take(1);
    const uchar* secondBlock = second.picture.constBits();
    second = {};
    const UploadPictures::Row third = pictures.take(2);
    const UploadPictures::Row fourth = pictures.take(3);
    const UploadPictures::Row fifth = pictures.take(4);

    EXPECT_EQ(fourth.picture.constBits(), secondBlock) << "the block let go of decodes a later row";
    EXPECT_TRUE(near(fourth.picture.pixel(100, 100), colours[3]));
    // While kept holds row 0's picture, none of the later rows may be decoded into its block.
    for (const UploadPictures::Row* held : {&third, &fourth, &fifth})
        EXPECT_NE(held->picture.constBits(), kept.constBits());
    EXPECT_TRUE(near(kept.pixel(100, 100), colours[0])) << "a picture still held is never written over";
    EXPECT_TRUE(near(third.picture.pixel(100, 100), colours[2]));
    EXPECT_TRUE(near(fifth.picture.pixel(100, 100), colours[4]));
}
