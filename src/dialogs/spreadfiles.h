#pragma once

#include <optional>

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

// The dialogs' reading of spread files from disk: the size a file will have when it is uploaded,
// the preview a list row shows, and the open dialog that picks one file.
namespace SpreadFiles {

/// The pixel size of the file as it is uploaded (turned upright by its Exif orientation), from its
/// header alone; nothing when the header cannot be read or declares a side of 0.
std::optional<QSize> uprightSize(const QString& path);

/// "3000x1000px": the size text of a new file's list row.
QString sizeText(QSize size);

/// What a new file's list row is made of: the preview decoded at an eighth of the size (turned
/// upright; a greyscale file raises the greyscale alert) and the upright size from the header.
struct Row {
    QImage preview; ///< null when nothing could be decoded
    QSize size;     ///< empty when the header gives no size
};
Row readRow(const QString& path);

/// One JPEG file chosen in the open dialog; empty on cancel.
QString chooseOne(QWidget* parent);

} // namespace SpreadFiles
