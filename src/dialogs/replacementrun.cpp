#include "replacementrun.h"

#include "moduleimage.h"
#include "sizerule.h"

namespace {
/// The picture as the upload sends it: null when the file does not decode. Pure, so it runs on a
/// worker thread.
QImage decodeRow(const QString& path, bool pad, bool asFirst) {
    const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(
        path, pad ? ReplacementPictures::pageWidth : ReplacementPictures::spreadWidth);
    if (!import || import->Picture.isNull())
        return QImage();
    if (!pad)
        return import->Picture;
    const QImage& page = import->Picture;
    return SizeRule::padSinglePage(page, int(ReplacementPictures::spreadWidth), page.height(), asFirst);
}
} // namespace

ReplacementPictures::ReplacementPictures(QStringList files, bool padFirst, bool padLast)
    : m_files(std::move(files)), m_padFirst(padFirst), m_padLast(padLast) {}

ReplacementPictures::~ReplacementPictures() {
    // A decode still under way finishes before its files and flags go.
    if (m_next.valid())
        m_next.wait();
}

bool ReplacementPictures::padded(int row) const {
    return (row == 0 && m_padFirst) || (row > 0 && row == m_files.size() - 1 && m_padLast);
}

void ReplacementPictures::prefetch(int row) {
    if (row < 0 || row >= m_files.size())
        return;
    m_pending = row;
    m_next = std::async(std::launch::async, decodeRow, m_files[row], padded(row), row == 0);
}

QImage ReplacementPictures::take(int row) {
    QImage picture;
    if (m_pending == row && m_next.valid())
        picture = m_next.get();
    else
        picture = decodeRow(m_files.value(row), padded(row), row == 0);
    prefetch(row + 1);
    return picture;
}

QString ReplacementOutcome::message(int existing, int files) const {
    const int toReplace = std::min(existing, files);
    switch (kind) {
    case Kind::Done:
    case Kind::WindowGone:
        return QString();
    case Kind::AlbumChanged:
        if (deleted > 0)
            return QStringLiteral("Another album was opened while the spreads were being replaced, so the "
                                  "replacement stopped. All %1 spreads were replaced and the %2 spreads "
                                  "after them were deleted; %3")
                .arg(replaced)
                .arg(deleted)
                .arg(renumbered ? QStringLiteral("the new order was sent.")
                                : QStringLiteral("the new order was not sent."));
        return QStringLiteral(
                   "Another album was opened while the spreads were being replaced, so the replacement "
                   "stopped. %1 of %2 spreads were replaced; nothing was deleted or added.")
            .arg(replaced)
            .arg(toReplace);
    case Kind::ReplacementFailed:
        return QStringLiteral("Spread %1 could not be replaced, so the replacement stopped there. %2 of %3 "
                              "spreads were replaced; nothing was deleted or added.")
            .arg(failedPosition)
            .arg(replaced)
            .arg(toReplace);
    case Kind::DeletionFailed:
        return QStringLiteral("All %1 spreads were replaced, but the spreads after them could not be "
                              "deleted for certain: %2. The album now shows what Velbo holds.")
            .arg(replaced)
            .arg(failure);
    case Kind::RenumberFailed:
        return QStringLiteral("All %1 spreads were replaced and the %2 spreads after them were deleted. "
                              "We were unable to reorder the spreads; the album now shows what Velbo "
                              "holds.")
            .arg(replaced)
            .arg(deleted);
    case Kind::AdditionFailed:
        return QStringLiteral(
                   "All %1 spreads were replaced, but only %2 of %3 new spreads could be added, so "
                   "the replacement stopped there.")
            .arg(replaced)
            .arg(added)
            .arg(files - existing);
    }
    return QString();
}
