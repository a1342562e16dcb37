/*
 * Reads spread JPEGs from disk for the dialogs. uprightSize tries the header from the first 256
 * KiB and falls back to the whole file. readRow reads the whole file once and takes both the
 * upright size and an eighth-size preview from those bytes. chooseOne runs the open dialog for a
 * single file. readFile refuses any file larger than the codec's decode budget before reading a
 * byte of it.
 */
#include "spreadfiles.h"

#include <QFile>

#include "jpegcodec.h"
#include "moduleimage.h"
#include "opendialog.h"

namespace {
/// A header, its Exif block included, nearly always ends well within this; a file whose header
/// does not is read whole.
constexpr qint64 headerPrefixBytes = 256 * 1024;
// Passed to the decoder as its reduction, giving the eighth-size preview that a list row shows.
constexpr int previewReduction = 8;

// A limit of 0 or less reads the whole file, otherwise at most that many bytes; a file that cannot
// be opened or exceeds decodeBudget gives an empty array.
QByteArray readFile(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > jpegcodec::decodeBudget)
        return QByteArray();
    return limit > 0 ? file.read(limit) : file.readAll();
}

std::optional<QSize> uprightOf(const jpegcodec::Header& header) {
    if (header.width < 1 || header.height < 1)
        return std::nullopt;
    // Exif orientations 5 to 8 turn the image a quarter turn, so the sides swap: a 4000x3000
    // header with orientation 6 gives 3000x4000.
    const bool sideways = header.orientation >= 5 && header.orientation <= 8;
    return sideways ? QSize(header.height, header.width) : QSize(header.width, header.height);
}

} // namespace

std::optional<QSize> SpreadFiles::uprightSize(const QString& path) {
    std::optional<jpegcodec::Header> header = jpegcodec::readHeader(readFile(path, headerPrefixBytes));
    // The prefix can cut a header short, for example behind a large Exif block, so the whole file
    // gets a second reading.
    if (!header)
        header = jpegcodec::readHeader(readFile(path, 0));
    return header ? uprightOf(*header) : std::nullopt;
}

QString SpreadFiles::sizeText(QSize size) {
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) +
           QStringLiteral("px");
}

SpreadFiles::Row SpreadFiles::readRow(const QString& path) {
    Row row;
    const QByteArray bytes = readFile(path, 0);
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(bytes);
    if (!header)
        return row;
    if (const std::optional<QSize> size = uprightOf(*header))
        row.size = *size;
    // The decoded header's orientation turns the preview upright, and a single component marks the
    // file as greyscale.
    if (const std::optional<jpegcodec::Decoded> decoded = jpegcodec::decode(bytes, previewReduction))
        row.preview = ModuleImage::adjustForEXIFRotation(path, decoded->image, decoded->header.orientation,
                                                         decoded->header.components == 1, false);
    return row;
}

QString SpreadFiles::chooseOne(QWidget* parent) {
    MyOpenDialog dialog;
    dialog.MultipleSelection = false;
    dialog.WindowTitle = QStringLiteral("Select images to Upload");
    dialog.ActionButtonLabel = QStringLiteral("Select");
    dialog.CancelButtonLabel = QStringLiteral("Cancel");
    dialog.ShowDialog(parent);
    // A cancel leaves no files, so the result is empty.
    return dialog.FileCount() > 0 ? dialog.Files(0) : QString();
}
