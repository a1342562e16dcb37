#include "uploadpictures.h"

#include "moduleimage.h"
#include "sizerule.h"

namespace {
/// Two pictures alternate: the one the caller uploads and the one decoding for the next row. A
/// third covers a caller that keeps one picture a row longer.
constexpr qsizetype keptBlocks = 3;
} // namespace

UploadPictures::UploadPictures(QStringList files, bool padFirst, bool padLast)
    : UploadPictures(std::move(files), padFirst, padLast, [](const QImage& page, bool asFirst) {
          return SizeRule::padSinglePage(page, int(spreadWidth), page.height(), asFirst);
      }) {}

UploadPictures::UploadPictures(QStringList files, bool padFirst, bool padLast, PadPage padPage)
    : m_files(std::move(files)), m_padFirst(padFirst), m_padLast(padLast), m_padPage(std::move(padPage)) {}

UploadPictures::~UploadPictures() {
    // A decode still under way finishes before its files and flags go.
    if (m_next.valid())
        m_next.wait();
}

bool UploadPictures::padded(int row) const {
    return (row == 0 && m_padFirst) || (row > 0 && row == m_files.size() - 1 && m_padLast);
}

UploadPictures::Decoded UploadPictures::decode(const QString& path, bool pad, bool asFirst,
                                               const PadPage& padPage, QByteArray bytes, QImage reuse) {
    Decoded result;
    const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(
        path, pad ? pageWidth : spreadWidth, bytes, pad ? QImage() : std::move(reuse));
    result.bytes = std::move(bytes);
    if (!import || import->Picture.isNull())
        return result;
    result.row.decoded = true;
    result.row.picture = pad && padPage ? padPage(import->Picture, asFirst) : import->Picture;
    return result;
}

QImage UploadPictures::spareBlock() {
    for (qsizetype i = 0; i < m_given.size(); ++i) {
        if (m_given[i].isDetached())
            return m_given.takeAt(i);
    }
    return QImage();
}

void UploadPictures::prefetch(int row) {
    if (row < 0 || row >= m_files.size())
        return;
    m_pending = row;
    m_next = std::async(std::launch::async, decode, m_files[row], padded(row), row == 0, m_padPage,
                        std::move(m_bytes), spareBlock());
}

UploadPictures::Row UploadPictures::take(int row) {
    const bool ahead = m_pending == row && m_next.valid();
    Decoded decoded;
    if (m_next.valid()) {
        // A decode for another row is dropped, but its file buffer comes back.
        decoded = m_next.get();
        m_bytes = std::move(decoded.bytes);
    }
    if (!ahead) {
        decoded =
            decode(m_files.value(row), padded(row), row == 0, m_padPage, std::move(m_bytes), spareBlock());
        m_bytes = std::move(decoded.bytes);
    }
    m_pending = -1;
    if (!decoded.row.picture.isNull()) {
        m_given.append(decoded.row.picture);
        if (m_given.size() > keptBlocks)
            m_given.removeFirst();
    }
    prefetch(row + 1);
    return decoded.row;
}
