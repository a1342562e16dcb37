// Where the program keeps its files.
#include "files.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
constexpr mode_t privateMode = 0700;
} // namespace

QString preferencesFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/Velbo");
}

QString temporaryFolder() {
    return QDir::tempPath();
}

FolderPrivacy makePrivateFolder(const QString& folder) {
    if (folder.isEmpty())
        return FolderPrivacy::Failed;
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        return FolderPrivacy::Failed;
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), privateMode) != 0 && errno != EEXIST)
        return FolderPrivacy::Failed;
    // Another account could have put a folder or a link of that name there: its mode is not ours to
    // change, and a link's target may be shared on purpose.
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return FolderPrivacy::Failed;
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return QFileInfo(folder).isDir() ? FolderPrivacy::LeftAsItIs : FolderPrivacy::Failed;
    if ((info.st_mode & 0777) != privateMode && ::chmod(native.constData(), privateMode) != 0)
        return FolderPrivacy::Failed;
    return FolderPrivacy::Private;
}
