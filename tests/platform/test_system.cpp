// The program's folders, the system's version and the plain alert.
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "files.h"
#include "system.h"
#include "testsupport.h"

TEST(Files, PreferencesLiveInTheProgramsFolderOfTheConfigHome) {
    // Every test relies on this redirect to keep away from the user's real preferences.
    EXPECT_EQ(preferencesFolder(), testsupport::configHome() + "/Velbo");
}

TEST(Files, APrivateFolderIsMadeOrNarrowedOnlyWhereItIsTheUsersOwnRealFolder) {
    // The umask is fixed at 022 so the modes this test creates are known: mkpath makes folders
    // 0755, and the empty file in the "a file" case comes out 0644, the mode that case expects to
    // find untouched. The previous mask is put back at the end.
    const mode_t previousUmask = ::umask(022);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto native = [](const QString& path) { return QFile::encodeName(path); };
    // Reports only the permission bits, or 0 when stat fails. stat follows links, so for the link
    // case it reads the shared folder's mode.
    const auto modeOf = [&](const QString& path) {
        struct stat info {};
        return ::stat(native(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
    };
    // The link case points at this folder. Finding it still 0755 afterwards shows
    // makePrivateFolder did not narrow a folder reached through a link.
    const QString shared = root.filePath("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(native(shared).constData(), 0755), 0);

    // leave prepares whatever should sit at the path before the call. expected is the call's
    // result, and mode is the permission bits found at the path afterwards.
    struct Case {
        const char* name;
        std::function<void(const QString&)> leave;
        FolderPrivacy expected;
        unsigned mode;
    };
    const std::vector<Case> cases = {
        {"nothing there, nor its parent", [](const QString&) {}, FolderPrivacy::Private, 0700},
        {"open to all",
         [&](const QString& p) {
             // The folder already exists and is open to all, so it must be narrowed to 0700 in
             // place.
             QDir().mkpath(p);
             ::chmod(native(p).constData(), 0777);
         },
         FolderPrivacy::Private, 0700},
        {"readable by all",
         [&](const QString& p) {
             QDir().mkpath(p);
             ::chmod(native(p).constData(), 0755);
         },
         FolderPrivacy::Private, 0700},
        {"a link to a shared folder",
         [&](const QString& p) {
             // Only the parent is made; the path itself becomes a symbolic link to the shared
             // folder.
             QDir().mkpath(QFileInfo(p).absolutePath());
             QFile::link(shared, p);
         },
         FolderPrivacy::LeftAsItIs, 0755},
        {"a file",
         [&](const QString& p) {
             // Opening for writing creates an empty regular file where the folder should go, so
             // the call must report Failed and leave the file at 0644.
             QDir().mkpath(QFileInfo(p).absolutePath());
             QFile file(p);
             file.open(QIODevice::WriteOnly);
         },
         FolderPrivacy::Failed, 0644},
    };
    // Each case gets its own numbered subtree, first root/1/parent/Velbo, then root/2/..., so no
    // case finds another's leftovers. In the first case even the parent is missing, so the 0700
    // result shows the call makes missing parents too.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = root.filePath(QStringLiteral("%1/parent/Velbo").arg(++n));
        c.leave(folder);
        EXPECT_EQ(makePrivateFolder(folder), c.expected);
        EXPECT_EQ(modeOf(folder), c.mode);
    }
    // Another account's folder: only an administrator can leave one to test with.
    if (::geteuid() == 0) {
        const QString theirs = root.filePath("theirs/Velbo");
        ASSERT_TRUE(QDir().mkpath(theirs));
        ASSERT_EQ(::chmod(native(theirs).constData(), 0755), 0);
        // Running as root, chown can hand the folder to a different owner id. makePrivateFolder
        // must then leave it alone, and its 0755 stays.
        ASSERT_EQ(::chown(native(theirs).constData(), 65534, 65534), 0);
        EXPECT_EQ(makePrivateFolder(theirs), FolderPrivacy::LeftAsItIs);
        EXPECT_EQ(modeOf(theirs), 0755u);
    }
    ::umask(previousUmask);
}

// Only plausibility is checked: the major number must be positive, while minor and bugfix may be
// zero.
TEST(System, VersionComesFromTheRunningSystem) {
    const OsVersion version = osVersion();
    EXPECT_GT(version.major, 0);
    EXPECT_GE(version.minor, 0);
    EXPECT_GE(version.bugfix, 0);
}

TEST(System, ThePlainAlertShowsMarkupAsItIs) {
    // The greyscale warning carries a file name, and service replies may be an HTML error page.
    const QString message = QStringLiteral("<b>proof</b>.jpg <html><h1>502 Bad Gateway</h1></html>");
    // Both formats start as AutoText, so if the box or its label is never found, the PlainText
    // checks fail.
    struct Seen {
        Qt::TextFormat boxFormat = Qt::AutoText;
        Qt::TextFormat labelFormat = Qt::AutoText;
        QString labelText;
    } seen;
    bool shown = false;
    // A zero-delay timer runs only once an event loop turns. The test counts on showPlatformAlert
    // running one while its box is up, so this callback finds the visible message box, records
    // what it shows and clicks Ok. If it finds no box, it returns without a click and shown stays
    // false.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible())
                box = candidate;
        if (!box)
            return;
        shown = true;
        seen.boxFormat = box->textFormat();
        // The label is found by the object name QMessageBox gives its text label, and it is
        // checked as well as the box because the label is what draws the text.
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelFormat = label->textFormat();
            seen.labelText = label->text();
        }
        // Closing the box lets showPlatformAlert return so the checks below can run.
        box->button(QMessageBox::Ok)->click();
    });
    showPlatformAlert(message);
    ASSERT_TRUE(shown);
    EXPECT_EQ(seen.boxFormat, Qt::PlainText);
    EXPECT_EQ(seen.labelFormat, Qt::PlainText);
    // The text must come back unchanged, tags included, rather than rendered or stripped.
    EXPECT_EQ(seen.labelText, message);
}
