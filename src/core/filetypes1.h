#pragma once

#include <QString>
#include <QStringList>

/// A document type the program declares.
struct FileType {
    QString name;
    QString mimeType;
    QString extensions; ///< ".a;.b"
    QString macType;
    QString macCreator;
    QString uniformTypeIdentifier;
    QString conformsTo;
    bool imported = false;

    /// The text form of a type is its name.
    QString toString() const { return name; }
    /// Whether a file of this name is of this type (by extension, ignoring case).
    bool matches(const QString& fileName) const;
    /// A filter for the open dialog: "image/jpeg (*.jfif *.jpe *.jpeg *.jpg)".
    QString dialogFilter() const;
};

/// The program's document types: JPEG pictures only.
namespace FileTypes1 {
const FileType& Jpeg();
/// The type name of a file that matches one of the program's types, else "".
QString typeOf(const QString& fileName);
} // namespace FileTypes1
