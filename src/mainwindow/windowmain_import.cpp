// Choosing spread files from disk, for the album-creation pane and the replace-spreads dialog.
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "app.h"
#include "cccreatealbum.h"
#include "failure.h"
#include "opendialog.h"
#include "windowmain.h"

namespace {
const QString outOfMemoryTail =
    QStringLiteral(" It looks like your machine has run out of memory.  Try closing any running programs");

// An entry the program cannot open for reading is an input/output failure with the system's error
// number. Opening, not asking access(): that answers yes to root for any file, and a socket or a
// file gone since the listing only fails when opened. Non-blocking, so a named pipe cannot hold us.
void checkReadable(const QString& path) {
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        const int code = errno;
        throw IOError(std::strerror(code), code);
    }
    ::close(file);
}
} // namespace

QStringList WindowMain::ImportDialog() {
    QStringList result;
    MyOpenDialog dialog;
    dialog.MultipleSelection = true;
    dialog.WindowTitle = QStringLiteral("Select images to Upload");
    dialog.PromptText = QStringLiteral("Choose Your Spreads");
    dialog.ActionButtonLabel = QStringLiteral("Select");
    dialog.CancelButtonLabel = QStringLiteral("Cancel");
    dialog.ShowHiddenFiles = false;
    dialog.AllowFolderSelection = false;
    dialog.ShowDialog(this);
    for (int i = 0; i < dialog.FileCount(); ++i) {
        const QString entry = dialog.Files(i);
        const QFileInfo info(entry);
        // An absent entry, or a folder, is no spread file.
        if (entry.isEmpty() || !info.exists() || info.isDir())
            continue;
        try {
            checkReadable(entry);
            result << info.absoluteFilePath();
        } catch (const IOError& error) {
            if (error.errorNumber() > 0)
                App::get().MsgBoxVelbo(QStringLiteral("IO Exception - LastErrorCode :%1%2. Error Code: %1")
                                           .arg(error.errorNumber())
                                           .arg(QString::fromLocal8Bit(error.what())),
                                       false, true);
        } catch (const std::bad_alloc&) {
            App::get().MsgBoxVelbo(QStringLiteral("Error Code: %1").arg(ENOMEM) + outOfMemoryTail, false,
                                   true);
        }
    }
    return result;
}

void WindowMain::MenuActionImport() {
    const QStringList files = ImportDialog();
    if (!CCCreateAlbum1)
        return;
    try {
        CCCreateAlbum1->addFilesToListBox(files);
    } catch (const IOError& error) {
        App::get().MsgBoxVelbo(
            QStringLiteral(
                "There were some issues with some files during import. IO Exception - %1. Error Code: %2")
                .arg(QString::fromLocal8Bit(error.what()))
                .arg(error.errorNumber()),
            false, true);
    } catch (const std::bad_alloc&) {
        App::get().MsgBoxVelbo(QStringLiteral("Error Code: %1").arg(ENOMEM) + outOfMemoryTail, false, true);
    } catch (const NilObjectError&) {
    }
}
