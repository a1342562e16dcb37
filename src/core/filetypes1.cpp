/*
 * Describes the JPEG document type and recognises its files by their extension. The type's record
 * is built once and shared, and typeOf gives its name for matching files.
 */
#include "filetypes1.h"

#include <QFileInfo>

bool FileType::matches(const QString& fileName) const {
    // The suffix is the text after the last dot, so "photo.JPG" gives "JPG".
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return false;
    for (const QString& extension : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // mid(1) drops the extension's leading dot, so ".jpg" is compared with "JPG" and matches,
        // ignoring case.
        if (extension.mid(1).compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString FileType::dialogFilter() const {
    QStringList patterns;
    for (const QString& extension : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << QLatin1Char('*') + extension;
    return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

namespace FileTypes1 {
const FileType& Jpeg() {
    // The type is built on the first call and the same object is returned after that.
    static const FileType jpeg = [] {
        FileType type;
        type.name = QStringLiteral("image/jpeg");
        type.extensions = QStringLiteral(".jfif;.jpe;.jpeg;.jpg");
        type.macType = QStringLiteral("JPEG");
        type.macCreator = QStringLiteral("prvw");
        type.imported = true;
        type.conformsTo = QStringLiteral("public.image");
        type.uniformTypeIdentifier = QStringLiteral("public.jpeg");
        return type;
    }();
    return jpeg;
}

QString typeOf(const QString& fileName) {
    return Jpeg().matches(fileName) ? Jpeg().toString() : QString();
}
} // namespace FileTypes1
