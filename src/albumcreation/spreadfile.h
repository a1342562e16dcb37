#pragma once

#include <optional>

#include <QImage>
#include <QSize>
#include <QString>

/// What the spread list shows of a file: its upright one-eighth preview and upright pixel size.
struct SpreadFilePreview {
    QImage thumbnail;
    QSize size;
    QString sizeText;
};

/// The file's upright pixel size from its JPEG header (sides swapped for an Exif orientation that
/// turns it); empty when the file cannot be read or holds no JPEG header.
std::optional<QSize> uprightFileSize(const QString& path);

/// "4096x2048px".
QString spreadSizeText(const QSize& size);

/// The preview and size of a spread file, or nothing when the file cannot be read, its header
/// gives no size, or no preview decodes from it.
std::optional<SpreadFilePreview> readSpreadFilePreview(const QString& path);
