#include "spreadfile.h"

#include <QFile>

#include "jpegcodec.h"
#include "moduleimage.h"

namespace {
/// A header sits in the first part of a file, but Exif blocks may be large; reading this much
/// keeps a listing of big files quick without missing the header.
constexpr qint64 headerReadLimit = 4 * 1024 * 1024;
} // namespace

std::optional<QSize> uprightFileSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(file.read(headerReadLimit));
    if (!header || header->width < 1 || header->height < 1)
        return std::nullopt;
    const bool sideways = header->orientation >= 5 && header->orientation <= 8;
    return sideways ? QSize(header->height, header->width) : QSize(header->width, header->height);
}

QString spreadSizeText(const QSize& size) {
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) +
           QStringLiteral("px");
}

std::optional<SpreadFilePreview> readSpreadFilePreview(const QString& path) {
    const std::optional<QSize> size = uprightFileSize(path);
    if (!size)
        return std::nullopt;
    const std::optional<JpegImport> import = ModuleImage::importLowResolutionImage(path);
    if (!import || import->Picture.isNull())
        return std::nullopt;
    return SpreadFilePreview{import->Picture, *size, spreadSizeText(*size)};
}
