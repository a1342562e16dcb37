#include "uploadcopies.h"

#include <unistd.h>

#include <QList>

#include "files.h"

namespace {
constexpr int fileNameByteLimit = 255;
const QString folderPrefix = QStringLiteral("/velbo-upload-");
const QString fallbackName = QStringLiteral("album");
const QString copySuffix = QStringLiteral(".jpg");

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}
} // namespace

std::optional<QString> uploadCopyFolder(const QString& temporaryFolder) {
    if (temporaryFolder.isEmpty())
        return std::nullopt;
    const QString folder = temporaryFolder + folderPrefix + QString::number(geteuid());
    // Another user could have made the folder, or a link of that name, before us: the copies
    // would then go where they can be read or replaced.
    if (makePrivateFolder(folder) != FolderPrivacy::Private)
        return std::nullopt;
    return folder;
}

QString uploadCopyFileName(const QString& albumName, int index) {
    QString name;
    for (const char32_t c : albumName.toUcs4()) {
        if (c == U'/' || isControl(c))
            name += QLatin1Char('_');
        else
            name += QString::fromUcs4(&c, 1);
    }
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = fallbackName;
    const QString tail = QString::number(index) + copySuffix;
    const int budget = fileNameByteLimit - int(tail.toUtf8().size());
    while (name.toUtf8().size() > budget) {
        // Drop whole characters from the end, a surrogate pair at once.
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    }
    return name + tail;
}
