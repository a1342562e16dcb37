// The JPEG helpers: aspect fit, import on both roads with the orientation, scaling, export, filter.
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include "jpegcodec.h"
#include "jpegfixtures.h"
#include "moduleimage.h"
#include "myopendialogmbs.h"
#include "system.h"

using namespace jpegfixtures;

namespace {

/// Collects plain alerts instead of showing them.
class ModuleImageTest : public ::testing::Test {
protected:
    // Each alert message is appended to alerts so tests can compare its exact text. TearDown
    // installs a no-op handler because this lambda captures the fixture, which is destroyed once
    // the test ends.
    void SetUp() override {
        setPlainAlertHandler([this](const QString& message) { alerts << message; });
    }
    void TearDown() override {
        setPlainAlertHandler([](const QString&) {});
    }

    // Messages raised during the current test, in order; empty means no alert was shown.
    QStringList alerts;
};

// Source width and height, box width and height, then the width and height the fit is expected to
// return.
struct FitCase {
    double w, h, bw, bh;
    double width, height;
};

TEST(AspectFit, FitsIntoTheBoxKeepingProportions) {
    const FitCase cases[] = {
        {400, 300, 160, 160, 160, 120},  // landscape
        {300, 400, 160, 160, 120, 160},  // portrait
        {100, 50, 500, 500, 500, 250},   // enlarged
        {100, 100, 200, 100, 100, 100},  // square overflows the height on the first choice
        {0, 50, 300, 200, 0, 200},       // no width
        {50, 0, 300, 200, 300, 0},       // no height
        {300, 400, 500, 99.5, 75, 99.5}, // a box side comes back with its fraction
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.bw << "x" << c.bh);
        EXPECT_DOUBLE_EQ(ModuleImage::getAspectRatioWidth(c.w, c.h, c.bw, c.bh), c.width);
        EXPECT_DOUBLE_EQ(ModuleImage::getAspectRatioHeight(c.w, c.h, c.bw, c.bh), c.height);
    }
}

// setRetina changes a value that later Retina calls return, so the test puts 1 back to leave the
// default for the tests that follow.
TEST(Retina, IsOneUntilAWindowSetsIt) {
    EXPECT_EQ(ModuleImage::Retina(), 1);
    ModuleImage::setRetina(2);
    EXPECT_EQ(ModuleImage::Retina(), 2);
    ModuleImage::setRetina(1);
}

// An empty expected size stands for a call that returns no picture; the loop compares that case
// against 0x0.
struct ScaleCase {
    QSize source;
    qint64 longSide;
    QSize fast;  // null: no picture
    QSize drawn; // null: no picture
};

// The long side becomes longSide and the short side follows in proportion: 300x200 to 150 gives
// 150x100, and 200x300 to 150 gives 100x150. A 32001x10 source passes the fast scale but not the
// drawn one. For 1000x1 to 100 the short side is 0.1, which rounds to 0, so neither call gives a
// picture. A longSide of 0 gives nothing either.
TEST_F(ModuleImageTest, ScalingGivesTheLongSideAskedFor) {
    const ScaleCase cases[] = {
        {{300, 200}, 150, {150, 100}, {150, 100}},
        {{300, 200}, 600, {600, 400}, {600, 400}}, // enlarged
        {{200, 300}, 150, {100, 150}, {100, 150}},
        {{250, 250}, 40, {40, 40}, {40, 40}},
        {{32001, 10}, 32001, {32001, 10}, {}}, // only the drawn scale has the 32000 limit
        {{1000, 1}, 100, {}, {}},              // the short side rounds to 0
        {{300, 200}, 0, {}, {}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.source.width() << "x" << c.source.height() << " to " << c.longSide);
        QImage source(c.source, QImage::Format_RGB32);
        // A filled picture, so the scalers work on real pixels rather than uninitialised memory.
        source.fill(Qt::gray);
        // A default QSize is -1x-1, while a null QImage reports 0x0, so an expected empty size is
        // mapped to QSize(0, 0) before comparing.
        EXPECT_EQ(ModuleImage::scaleDownFast(c.longSide, source).size(),
                  c.fast.isEmpty() ? QSize(0, 0) : c.fast);
        EXPECT_EQ(ModuleImage::scaleDown(c.longSide, source).size(),
                  c.drawn.isEmpty() ? QSize(0, 0) : c.drawn);
    }
    // A null source comes back null from both scalers, and none of the calls in this test may
    // raise an alert.
    EXPECT_TRUE(ModuleImage::scaleDown(100, QImage()).isNull());
    EXPECT_TRUE(ModuleImage::scaleDownFast(100, QImage()).isNull());
    EXPECT_TRUE(alerts.isEmpty());
}

// 20000x20000 is 400 megapixels, beyond the budget. scaleDownFast must raise exactly one
// out-of-memory alert and hand back the source unchanged rather than a null picture.
TEST_F(ModuleImageTest, AFastScaleBeyondTheBudgetIsOutOfMemory) {
    QImage source(1000, 1000, QImage::Format_RGB32);
    source.fill(Qt::gray);
    const QImage result = ModuleImage::scaleDownFast(20000, source); // 400 Mpx
    EXPECT_EQ(result.size(), source.size()) << "the given picture comes back";
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Error 1501 - Out of memory")});
}

// The expected rule is the largest of 8, 4 and 2 for which source/reduction is strictly above
// wanted, otherwise 0 (full size). Example: 16385/8 = 2048.125 > 2048 gives 8, while 16384/8 =
// 2048 is not above it, so 16384/4 = 4096 gives 4. For 4096, 4096/2 = 2048 is not above 2048, so
// the result is 0.
TEST(DecoderReduction, ChosenFromTheHeaderWithStrictComparisons) {
    struct Case {
        qint64 source, wanted;
        int reduction;
    };
    const Case cases[] = {
        {6000, 2048, 2},  // a third of 6000 is not above 2048, a half is
        {16385, 2048, 8}, // one eighth just above
        {16384, 2048, 4}, // exactly eight times decodes at 1/4
        {8193, 2048, 4},  {8192, 2048, 2},
        {4097, 2048, 2},  {4096, 2048, 0}, // exactly twice decodes at full size
        {1000, 2048, 0},                   // smaller than wanted
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleImage::decoderReduction(c.source, c.wanted), c.reduction) << c.source;
}

// The preview road decodes at one eighth, so 800x480 gives 100x60. imagefileWidth and
// imagefileHeight report the header's 800x480, not the preview's size. With no import they read
// the path instead, and with neither they return 0. An empty path yields no import at all.
TEST_F(ModuleImageTest, PreviewIsAnEighthAndHeaderSizeIsTheFullSize) {
    const QString path = writeFile(QStringLiteral("preview.jpg"), jpeg(cornerPicture(800, 480)));
    const std::optional<JpegImport> import = ModuleImage::importLowResolutionImage(path);
    ASSERT_TRUE(import);
    EXPECT_EQ(import->File, path);
    EXPECT_EQ(import->Picture.size(), QSize(100, 60));
    EXPECT_EQ(ModuleImage::imagefileWidth(&*import), 800);
    EXPECT_EQ(ModuleImage::imagefileHeight(&*import), 480);
    EXPECT_EQ(ModuleImage::imagefileWidth(nullptr, path), 800);
    EXPECT_EQ(ModuleImage::imagefileWidth(nullptr), 0);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(ModuleImage::importLowResolutionImage(QString()));
}

/// Where each stored corner colour lands once the picture is upright, for every Orientation value.
struct OrientationCase {
    // orientation is the tag value written into the file (0 means no tag is written, and 9 is out
    // of range). sideways means width and height swap. The four colours say which stored corner
    // must appear at each corner of the upright picture.
    int orientation;
    bool sideways;
    QRgb uprightTopLeft, uprightTopRight, uprightBottomLeft, uprightBottomRight;
};

// Values 2 to 4 mirror or turn the picture half round and keep its sides. Values 5 to 8 swap the
// sides. Values 0, 1 and 9 leave it as stored. For 6 the stored bottom-left lands top-left and the
// stored top-left lands top-right, a clockwise quarter turn.
const OrientationCase orientationCases[] = {
    {0, false, topLeft, topRight, bottomLeft, bottomRight},
    {1, false, topLeft, topRight, bottomLeft, bottomRight},
    {2, false, topRight, topLeft, bottomRight, bottomLeft},
    {3, false, bottomRight, bottomLeft, topRight, topLeft},
    {4, false, bottomLeft, bottomRight, topLeft, topRight},
    {5, true, topLeft, bottomLeft, topRight, bottomRight},
    {6, true, bottomLeft, topLeft, bottomRight, topRight},
    {7, true, bottomRight, topRight, bottomLeft, topLeft},
    {8, true, topRight, bottomRight, topLeft, bottomLeft},
    {9, false, topLeft, topRight, bottomLeft, bottomRight},
};

// Samples two pixels in from each edge, away from the border pixels. near is used because colours
// read back from a JPEG are not exact.
void expectCorners(const QImage& picture, const OrientationCase& c) {
    ASSERT_FALSE(picture.isNull());
    // The last column is width-1, so width-3 is two pixels in from the right edge, matching the
    // inset of 2 on the left; b does the same for the bottom.
    const int r = picture.width() - 3;
    const int b = picture.height() - 3;
    EXPECT_TRUE(near(picture.pixel(2, 2), c.uprightTopLeft)) << "top left";
    EXPECT_TRUE(near(picture.pixel(r, 2), c.uprightTopRight)) << "top right";
    EXPECT_TRUE(near(picture.pixel(2, b), c.uprightBottomLeft)) << "bottom left";
    EXPECT_TRUE(near(picture.pixel(r, b), c.uprightBottomRight)) << "bottom right";
}

// 320x160 at one eighth is a 40x20 preview, or 20x40 when sideways. Upload at width 100 gives
// 100x50, or, from the upright 160x320, 100x200. Width and Height on the upload report the upright
// source size, while imagefileWidth still reports the stored 320.
TEST_F(ModuleImageTest, BothRoadsTurnThePictureUprightByItsExifOrientation) {
    const QByteArray stored = jpeg(cornerPicture(320, 160));
    for (const OrientationCase& c : orientationCases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        // Orientation 0 leaves the file untouched, so it carries no orientation tag at all.
        const QByteArray bytes = c.orientation ? withOrientation(stored, c.orientation) : stored;
        const QString path = writeFile(QStringLiteral("orientation%1.jpg").arg(c.orientation), bytes);

        const std::optional<JpegImport> preview = ModuleImage::importLowResolutionImage(path);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->Picture.size(), c.sideways ? QSize(20, 40) : QSize(40, 20));
        expectCorners(preview->Picture, c);
        // The header size keeps the stored sides.
        EXPECT_EQ(ModuleImage::imagefileWidth(&*preview), 320);

        // The second argument is the width the uploaded picture must come out at.
        const std::optional<JpegImport> upload = ModuleImage::importHighResolutionImage2(path, 100);
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->Picture.width(), 100);
        EXPECT_EQ(upload->Picture.height(), c.sideways ? 200 : 50);
        EXPECT_EQ(QSize(upload->Width, upload->Height), c.sideways ? QSize(160, 320) : QSize(320, 160));
        expectCorners(upload->Picture, c);
    }
}

// readHeader must step over the XMP APP1 segment by its length and then take the orientation from
// the first Exif block it meets, ignoring any later one.
TEST(JpegHeader, OrientationComesFromTheFirstExifBlockPastOtherApp1Segments) {
    const QByteArray exif = withOrientation(jpeg(cornerPicture(32, 16)), 6);
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>";
    // An APP1 length is two big-endian bytes counting themselves plus the payload: 29 + 12 = 41
    // payload bytes give 43. The high byte can be 0 because the payload stays far below 254 bytes.
    const QByteArray xmp = QByteArray("\xFF\xE1", 2) + char(0) + char(payload.size() + 2) + payload;
    // XMP first, then two Exif blocks: the first one counts.
    const QByteArray bytes = exif.left(2) + xmp + withOrientation(exif, 3).mid(2);
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->orientation, 3);
    EXPECT_EQ(jpegcodec::readHeader(exif)->orientation, 6);
    // A file without an Exif block reports orientation 0.
    EXPECT_EQ(jpegcodec::readHeader(jpeg(cornerPicture(32, 16)))->orientation, 0);
}

TEST_F(ModuleImageTest, UploadRoadComesOutAtTheTargetWidth) {
    struct Case {
        QSize source;
        qint64 target;
        QSize result;
    };
    const Case cases[] = {
        {{3000, 1000}, 1000, {1000, 333}}, // decoded at 1/2, then scaled down
        {{1000, 1400}, 500, {500, 700}},   // portrait: the long side is the height
        {{400, 200}, 1000, {1000, 500}},   // narrower than the target: enlarged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height());
        const QString path =
            writeFile(QStringLiteral("upload.jpg"), jpeg(cornerPicture(c.source.width(), c.source.height())));
        const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(path, c.target);
        ASSERT_TRUE(import);
        EXPECT_EQ(import->Picture.size(), c.result);
    }
    EXPECT_TRUE(alerts.isEmpty());
}

// 200x200 to width 20000 is 400 megapixels. Unlike scaleDownFast, which returns its input, this
// road returns a null picture, and it alerts once.
TEST_F(ModuleImageTest, UploadThatCannotBeScaledGivesNoPicture) {
    const QString path = writeFile(QStringLiteral("square.jpg"), jpeg(cornerPicture(200, 200)));
    const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(path, 20000);
    ASSERT_TRUE(import);
    EXPECT_TRUE(import->Picture.isNull()) << "not the unscaled picture";
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Error 1501 - Out of memory")});
}

// A result side above 32000 is refused quietly with a null picture, but Width and Height still
// carry the stored size. At width 400 the same file gives 400x8000, within the limit.
TEST_F(ModuleImageTest, UploadRefusesAResultWithASideOver32000) {
    const QString path = writeFile(QStringLiteral("tall.jpg"), jpeg(cornerPicture(800, 16000)));
    // At width 2048 the picture would be 2048 x 40960, 335 MB.
    const std::optional<JpegImport> refused = ModuleImage::importHighResolutionImage2(path, 2048);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Picture.isNull());
    EXPECT_EQ(QSize(refused->Width, refused->Height), QSize(800, 16000));
    EXPECT_TRUE(alerts.isEmpty()) << "refused like a file that does not decode";

    const std::optional<JpegImport> narrower = ModuleImage::importHighResolutionImage2(path, 400);
    ASSERT_TRUE(narrower);
    EXPECT_EQ(narrower->Picture.size(), QSize(400, 8000));
    expectCorners(narrower->Picture, orientationCases[1]);
}

// fitsBudget accepts 11648x8736 (about 101.8 million pixels) but not 12000x10000 (120 million
// pixels, 480 MB at four bytes each). A side over 32000 or a zero side also fails.
TEST(DecodeBudget, HoldsA102MegapixelPictureButNotTheLargestInBounds) {
    const struct {
        qint64 width, height;
        bool fits;
    } cases[] = {
        {2048, 1024, true},    {11648, 8736, true}, // a 102-megapixel medium-format frame
        {12000, 10000, false},                      // 120 Mpx: within the bounds, 480 MB of pixels
        {30000, 30000, false}, {32001, 10, false},  {0, 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jpegcodec::fitsBudget(c.width, c.height), c.fits) << c.width << " x " << c.height;
}

// The header's 3750x32000 passes the bounds check, yet decode must refuse at every scale. The
// preview and upload roads must both return an import with a null picture and raise no alert.
TEST_F(ModuleImageTest, ADecodeWhoseCoefficientsExceedTheBudgetIsRefusedOnEveryRoad) {
    const QByteArray tall = tallProgressiveCmykJpeg();
    ASSERT_LT(tall.size(), 1024);
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(tall);
    ASSERT_TRUE(header) << "the header is within the bounds";
    EXPECT_EQ(QSize(header->width, header->height), QSize(3750, 32000));
    // Even at 1/8 the output would be only about 469x4000, so the refusal cannot rest on the
    // output size alone.
    for (int scale : {1, 2, 4, 8})
        EXPECT_FALSE(jpegcodec::decode(tall, scale)) << "1/" << scale;

    const QString path = writeFile(QStringLiteral("tall cmyk.jpg"), tall);
    const std::optional<JpegImport> preview = ModuleImage::importLowResolutionImage(path);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->Picture.isNull());
    const std::optional<JpegImport> upload = ModuleImage::importHighResolutionImage2(path, 2048);
    ASSERT_TRUE(upload);
    EXPECT_TRUE(upload->Picture.isNull());
    EXPECT_TRUE(alerts.isEmpty());
}

// Progressive colour and CMYK files within the budget decode on both roads to 40x20 and 100x50,
// with the corners where they were stored.
TEST_F(ModuleImageTest, ProgressiveFilesWithinTheBudgetDecodeOnBothRoads) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"colour", progressiveJpeg(cornerPicture(320, 160))},
        {"CMYK", cmykJpeg(cornerPicture(320, 160), false, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("progressive.jpg"), c.bytes);
        const std::optional<JpegImport> preview = ModuleImage::importLowResolutionImage(path);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->Picture.size(), QSize(40, 20));
        expectCorners(preview->Picture, orientationCases[1]);
        const std::optional<JpegImport> upload = ModuleImage::importHighResolutionImage2(path, 100);
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->Picture.size(), QSize(100, 50));
        expectCorners(upload->Picture, orientationCases[1]);
    }
}

// Only the preview road alerts about a single-component file, and the text is compared exactly,
// including the file name and the double spaces. A 64x64 file decodes to 8x8 at one eighth.
TEST_F(ModuleImageTest, GreyscaleWarnsOnThePreviewRoadOnly) {
    const QByteArray grey = greyscaleJpeg(64, 64);
    ASSERT_EQ(jpegcodec::readHeader(grey)->components, 1);
    const QString path = writeFile(QStringLiteral("grey page.jpg"), grey);

    const std::optional<JpegImport> preview = ModuleImage::importLowResolutionImage(path);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Picture.size(), QSize(8, 8));
    EXPECT_EQ(alerts,
              QStringList{QStringLiteral(
                  "grey page.jpg  has a grayscale color mode.  We recommend changing it to an RGB color "
                  "mode because browsers often do a bad job of displaying non RGB images.")});
    // Cleared so the upload road's silence can be checked on its own.
    alerts.clear();
    const std::optional<JpegImport> upload = ModuleImage::importHighResolutionImage2(path, 64);
    ASSERT_TRUE(upload);
    EXPECT_FALSE(upload->Picture.isNull());
    EXPECT_TRUE(alerts.isEmpty());
}

// Both CMYK and YCCK data must come out with the original corner colours, not inverted or shifted
// ones.
TEST_F(ModuleImageTest, CmykAndYcckFilesDecodeToTheirColours) {
    for (bool ycck : {false, true}) {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        const QString path = writeFile(QStringLiteral("cmyk.jpg"), cmykJpeg(cornerPicture(64, 64), ycck));
        const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(path, 64);
        ASSERT_TRUE(import);
        expectCorners(import->Picture, orientationCases[1]);
    }
}

// Every damaged or oversized file still yields an import object, but one with a null picture on
// both roads, and none of them alerts. A path that does not exist behaves the same.
TEST_F(ModuleImageTest, BrokenFilesGiveNoPictureAndNoCrash) {
    const QByteArray good = jpeg(cornerPicture(320, 240));
    QByteArray garbage = good;
    // Bytes 20 to 199 are overwritten with 0xA5, which wipes the tables that follow the file's
    // start.
    for (qsizetype i = 20; i < 200; ++i)
        garbage[i] = char(0xA5);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a jpeg", QByteArray("GIF89a not really a picture")},
        {"cut inside the header", good.left(100)},
        {"tables overwritten", garbage},
        {"sides over 32000", withFrameSize(good, 60000, 60000)},
        {"side over 32000", withFrameSize(good, 32001, 10)},
        {"over the pixel budget", withFrameSize(good, 20000, 20000)},
        {"zero height", withFrameSize(good, 320, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("broken.jpg"), c.bytes);
        const std::optional<JpegImport> preview = ModuleImage::importLowResolutionImage(path);
        ASSERT_TRUE(preview);
        EXPECT_TRUE(preview->Picture.isNull());
        const std::optional<JpegImport> upload = ModuleImage::importHighResolutionImage2(path, 2048);
        ASSERT_TRUE(upload);
        EXPECT_TRUE(upload->Picture.isNull());
    }
    EXPECT_TRUE(alerts.isEmpty());
    const std::optional<JpegImport> missing =
        ModuleImage::importHighResolutionImage2(QStringLiteral("/no/such.jpg"), 2048);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->Picture.isNull());
}

// A file cut at two thirds still decodes at full size, and the top rows, read first, keep their
// colours.
TEST_F(ModuleImageTest, DamagedScanDataStillGivesAPicture) {
    const QByteArray good = jpeg(cornerPicture(320, 240));
    const QString path = writeFile(QStringLiteral("cut.jpg"), good.left(good.size() * 2 / 3));
    const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(path, 320);
    ASSERT_TRUE(import);
    ASSERT_EQ(import->Picture.size(), QSize(320, 240));
    EXPECT_TRUE(near(import->Picture.pixel(2, 2), topLeft)) << "what was read survives";
}

/// The JFIF density fields: unit, then X and Y density, big-endian.
struct Density {
    // In JFIF a unit of 1 means the densities are dots per inch.
    int unit, x, y;
};
// After the five bytes "JFIF\0" come two version bytes, so the unit sits at offset 7 and each
// density is a big-endian pair at offsets 8 to 9 and 10 to 11. The cast to unsigned char keeps
// bytes above 127 from turning negative. Without a JFIF segment all three fields are -1.
Density jfifDensity(const QByteArray& bytes) {
    const qsizetype at = bytes.indexOf(QByteArray("JFIF\0", 5));
    if (at < 0)
        return {-1, -1, -1};
    const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(bytes[at + i])); };
    return {byte(7), byte(8) << 8 | byte(9), byte(10) << 8 | byte(11)};
}

// A resolution of 72.9 must be written as 72 dots per inch, so the fraction is dropped rather than
// rounded. The file must also decode back at 120x80.
TEST_F(ModuleImageTest, ExportWritesAJpegWithTheResolution) {
    const QString path = QDir::temp().filePath(QStringLiteral("export.jpg"));
    const JpegExportResult result = ModuleImage::exportJpegAS(cornerPicture(120, 80), path, 72.9);
    ASSERT_TRUE(result) << result.error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const Density density = jfifDensity(bytes);
    EXPECT_EQ(density.unit, 1);
    EXPECT_EQ(density.x, 72);
    EXPECT_EQ(density.y, 72);
    const std::optional<jpegcodec::Decoded> decoded = jpegcodec::decode(bytes, 1);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->image.size(), QSize(120, 80));
}

// Fully transparent pixels must come out white, within a tolerance of 4.
TEST_F(ModuleImageTest, ExportLaysTransparencyOnWhite) {
    QImage clear(40, 40, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QString path = QDir::temp().filePath(QStringLiteral("clear.jpg"));
    ASSERT_TRUE(ModuleImage::exportJpegAS(clear, path, 72));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<jpegcodec::Decoded> decoded = jpegcodec::decode(file.readAll(), 1);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(near(decoded->image.pixel(20, 20), 0xFFFFFFFF, 4));
}

// A write into a missing folder returns false, with an error naming the file, and leaves nothing
// behind. A null picture is refused as well.
TEST_F(ModuleImageTest, ExportReportsAFailedWriteAndLeavesNoFile) {
    const QString path = QStringLiteral("/no/such/folder/out.jpg");
    const JpegExportResult result = ModuleImage::exportJpegAS(cornerPicture(10, 10), path, 72);
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.error.contains(QStringLiteral("out.jpg")));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(ModuleImage::exportJpegAS(QImage(), QDir::temp().filePath(QStringLiteral("none.jpg")), 72));
}

// FilterItem returns true for items to leave out. Folders are kept even when named like a PNG.
// Names ending in .jpg or .jpeg are kept in any letter case, and every other name here is left
// out.
TEST(OpenDialogFilter, OffersFoldersAndJpegNamesOnly) {
    QDir temp(QDir::temp().filePath(QStringLiteral("filter")));
    QDir().mkpath(temp.filePath(QStringLiteral("Any Folder.png")));
    const struct {
        const char* name;
        bool leftOut;
    } cases[] = {
        {"Any Folder.png", false}, {"a.jpg", false}, {"b.JPG", false}, {"c.Jpeg", false}, {"d.jpeg", false},
        {"e.jpe", true},           {"f.jfif", true}, {"g.png", true},  {"jpg", true},     {"h.jpg.txt", true},
    };
    for (const auto& c : cases) {
        const QString path = temp.filePath(QString::fromLatin1(c.name));
        // An empty file is enough for QFileInfo to see a regular file; the folder case is skipped
        // because mkpath already made it.
        if (!QFileInfo(path).isDir()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(MyOpenDialogMBS::FilterItem(QFileInfo(path)), c.leftOut) << c.name;
    }
}

} // namespace
