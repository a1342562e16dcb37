#include "moduleimage.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include "jpegcodec.h"
#include "system.h"

namespace ModuleImage {

namespace {

qint64 mRetina = 1;

constexpr int exportQuality = 90;
constexpr int previewReduction = 8;
constexpr int scaleDownMaxSide = 32000;

const QString outOfMemoryText = QStringLiteral("Error 1501 - Out of memory");
const QString greyscaleText =
    QStringLiteral("  has a grayscale color mode.  We recommend changing it to an RGB color mode because "
                   "browsers often do a bad job of displaying non RGB images.");

enum class ScaleOutcome { Scaled, OutOfRange, OutOfMemory };

struct Scaled {
    ScaleOutcome outcome;
    QImage picture;
};

/// The fast scale with its outcome told apart, so the upload road can refuse a picture that could
/// not be scaled instead of sending it at the wrong size.
Scaled scaleFast(qint64 longSide, const QImage& picture) {
    if (picture.isNull())
        return {ScaleOutcome::OutOfRange, QImage()};
    const QSize size = scaledSize(picture.size(), longSide);
    if (size.width() < 1 || size.height() < 1)
        return {ScaleOutcome::OutOfRange, QImage()};
    // Refusing a result beyond the decode budget is cheaper than finding out from the allocator.
    if (qint64(size.width()) * size.height() > jpegcodec::maxPixels)
        return {ScaleOutcome::OutOfMemory, QImage()};
    QImage result = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (result.isNull())
        return {ScaleOutcome::OutOfMemory, QImage()};
    return {ScaleOutcome::Scaled, result};
}

/// The whole file into a buffer whose block is kept when it is large enough; empty when it cannot
/// be read.
void readWholeFileInto(const QString& path, QByteArray& bytes) {
    QFile file(path);
    const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : -1;
    // A file beyond a decode's budget could not be decoded within it; reading it would already take
    // the memory.
    if (size < 0 || size > jpegcodec::decodeBudget) {
        bytes.resize(0);
        return;
    }
    bytes.resize(qsizetype(size));
    const qint64 read = file.read(bytes.data(), size);
    // A file that changed size while read keeps only what came.
    bytes.resize(qsizetype(std::max<qint64>(read, 0)));
}

QByteArray readWholeFile(const QString& path) {
    QByteArray bytes;
    readWholeFileInto(path, bytes);
    return bytes;
}

bool turnsSideways(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

} // namespace

qint64 Retina() {
    return mRetina;
}

void setRetina(qint64 value) {
    mRetina = value;
}

double getAspectRatioWidth(double w, double h, double bw, double bh) {
    if (h > w) {
        double width = std::round(w / h * bh);
        if (width > bw)
            return bw;
        return width;
    }
    const double height = std::round(h / w * bw);
    if (height > bh)
        return std::round(w / h * bh);
    return bw;
}

double getAspectRatioHeight(double w, double h, double bw, double bh) {
    if (h > w) {
        const double width = std::round(w / h * bh);
        if (width > bw)
            return std::round(h / w * bw);
        return bh;
    }
    const double height = std::round(h / w * bw);
    if (height > bh)
        return bh;
    return height;
}

static qint64 headerSide(const JpegImport* importer, const QString& file, bool width) {
    QString path = file;
    if (path.isEmpty()) {
        if (!importer || importer->File.isEmpty())
            return 0;
        path = importer->File;
    }
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(readWholeFile(path));
    if (!header)
        return 0;
    return width ? header->width : header->height;
}

qint64 imagefileWidth(const JpegImport* importer, const QString& file) {
    return headerSide(importer, file, true);
}

qint64 imagefileHeight(const JpegImport* importer, const QString& file) {
    return headerSide(importer, file, false);
}

QImage orientUpright(const QImage& picture, int orientation) {
    switch (orientation) {
    case 2:
        return picture.mirrored(true, false);
    case 3:
        return picture.transformed(QTransform().rotate(180));
    case 4:
        return picture.mirrored(false, true);
    case 5:
        return picture.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return picture.transformed(QTransform().rotate(90));
    case 7:
        return picture.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return picture.transformed(QTransform().rotate(270));
    default:
        return picture;
    }
}

QImage adjustForEXIFRotation(const QString& file, const QImage& picture, int orientation, bool greyscale,
                             bool suppressGreyscaleWarning) {
    if (greyscale && !suppressGreyscaleWarning)
        plainAlert(QFileInfo(file).fileName() + greyscaleText);
    return orientUpright(picture, orientation);
}

std::optional<JpegImport> importLowResolutionImage(const QString& file) {
    if (file.isEmpty())
        return std::nullopt;
    JpegImport import;
    import.File = file;
    const std::optional<jpegcodec::Decoded> decoded =
        jpegcodec::decode(readWholeFile(file), previewReduction);
    if (!decoded)
        return import;
    import.Width = decoded->header.width;
    import.Height = decoded->header.height;
    import.Picture = adjustForEXIFRotation(file, decoded->image, decoded->header.orientation,
                                           decoded->header.components == 1, false);
    return import;
}

int decoderReduction(qint64 sourceLongSide, qint64 wantedLongSide) {
    const double source = double(sourceLongSide);
    const double wanted = double(wantedLongSide);
    for (int factor : {8, 4, 2}) {
        if (source / factor > wanted)
            return factor;
    }
    return 0;
}

/// The long side that makes a picture of w x h come out targetWidth wide.
static qint64 wantedLongSide(qint64 w, qint64 h, qint64 targetWidth) {
    if (w < 1)
        return 0;
    return std::max<qint64>(targetWidth, std::llround(double(h) / double(w) * double(targetWidth)));
}

std::optional<JpegImport> importHighResolutionImage2(const QString& file, qint64 targetWidth) {
    QByteArray bytes;
    return importHighResolutionImage2(file, targetWidth, bytes, QImage());
}

std::optional<JpegImport> importHighResolutionImage2(const QString& file, qint64 targetWidth,
                                                     QByteArray& bytes, QImage reuse) {
    if (file.isEmpty())
        return std::nullopt;
    JpegImport import;
    import.File = file;
    readWholeFileInto(file, bytes);
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(bytes);
    if (!header)
        return import;
    // The upload goes out upright, as the preview showed it, so the sizes are the turned ones.
    const bool sideways = turnsSideways(header->orientation);
    import.Width = sideways ? header->height : header->width;
    import.Height = sideways ? header->width : header->height;
    const qint64 longSide = wantedLongSide(import.Width, import.Height, targetWidth);
    // A result no decode may make is refused like a file that does not decode, before anything
    // is allocated for it.
    if (longSide < 1 || longSide > jpegcodec::maxSide)
        return import;
    const QSize size = scaledSize(QSize(import.Width, import.Height), longSide);
    if (size.width() < 1 || size.height() < 1)
        return import;
    if (qint64(size.width()) * size.height() > jpegcodec::maxPixels) {
        plainAlert(outOfMemoryText);
        return import;
    }
    // The decoder reduces as far as it can stay above the wanted size; its rows are resampled to
    // the size, without anti-aliasing, as they come.
    const int reduction = decoderReduction(std::max(import.Width, import.Height), longSide);
    const std::optional<jpegcodec::Decoded> decoded =
        jpegcodec::decodeResampled(bytes, reduction, size, header->orientation, std::move(reuse));
    if (decoded)
        import.Picture = decoded->image;
    return import;
}

QSize scaledSize(QSize picture, qint64 longSide) {
    const double w = picture.width();
    const double h = picture.height();
    const double side = double(longSide);
    if (picture.width() < picture.height())
        return QSize(int(std::llround(w / h * side)), int(longSide));
    if (picture.width() < 1)
        return QSize();
    return QSize(int(longSide), int(std::llround(h / w * side)));
}

QImage scaleDown(qint64 longSide, const QImage& picture, bool) {
    if (picture.isNull())
        return QImage();
    if (longSide < 1 || longSide > scaleDownMaxSide)
        return QImage();
    const QSize size = scaledSize(picture.size(), longSide);
    if (size.width() < 1 || size.height() < 1 || size.width() > scaleDownMaxSide ||
        size.height() > scaleDownMaxSide)
        return QImage();
    QImage result = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (result.isNull()) {
        plainAlert(outOfMemoryText);
        return picture;
    }
    return result;
}

QImage scaleDownFast(qint64 longSide, const QImage& picture, bool) {
    const Scaled scaled = scaleFast(longSide, picture);
    if (scaled.outcome == ScaleOutcome::OutOfMemory) {
        plainAlert(outOfMemoryText);
        return picture;
    }
    return scaled.picture;
}

JpegExportResult exportJpegAS(const QImage& picture, const QString& file, double resolution) {
    if (picture.isNull())
        return {false, QStringLiteral("There is no picture to save.")};
    QImage opaque = picture;
    if (picture.hasAlphaChannel()) {
        // JPEG has no transparency; without a background the clear parts would come out black.
        opaque = QImage(picture.size(), QImage::Format_RGB32);
        if (opaque.isNull())
            return {false, outOfMemoryText};
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
    }
    const int dotsPerInch = std::isfinite(resolution) ? int(std::clamp(resolution, 1.0, 65535.0)) : 72;
    const std::optional<QByteArray> encoded = jpegcodec::encode(opaque, exportQuality, dotsPerInch);
    if (!encoded)
        return {false, QStringLiteral("The picture could not be encoded as a JPEG.")};
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(*encoded) != encoded->size() || !out.commit())
        return {false, QStringLiteral("The picture could not be saved to %1: %2")
                           .arg(QFileInfo(file).fileName(), out.errorString())};
    return {true, QString()};
}

} // namespace ModuleImage
