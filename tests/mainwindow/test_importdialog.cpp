/*
 * Checks the main window's import dialog by installing a responder on MyOpenDialog, which receives
 * the dialog as the window set it up and returns the chosen paths in place of a user. Each test
 * installs a responder, calls window->ImportDialog(), then compares the returned list and the
 * messages the fixture collected. TearDown clears the responder because the lambdas capture test
 * locals by reference. The last test calls the static filter shows with no window.
 */
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "opendialog.h"
#include "windowfixture.h"

namespace {
class ImportDialogTest : public WindowTest {
protected:
    void TearDown() override {
        MyOpenDialog::setResponder({});
        WindowTest::TearDown();
    }

    // Writes three bytes into a file in the temporary folder and returns its full path; a failed
    // open only marks the test failed, and the path is still returned.
    QString touch(const QString& name) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8\xFF");
        return file.fileName();
    }

    QTemporaryDir folder;
};

TEST_F(ImportDialogTest, AsksWithItsOwnWordsAndGivesTheChosenFilesInOrder) {
    const QString b = touch("b.JPG");
    const QString a = touch("a.jpeg");
    QDir(folder.path()).mkdir("sub");
    MyOpenDialog seen;
    MyOpenDialog::setResponder([&](const MyOpenDialog& dialog) {
        // Copies the dialog as the window configured it, so its options can be checked after
        // ImportDialog returns.
        seen = dialog;
        // An absent entry, a folder and a vanished file are left out; the order stays.
        return QStringList{b, QString(), folder.filePath("sub"), folder.filePath("gone.jpg"), a};
    });
    // Only b and a exist as regular files, so two survive, and b stays first although a sorts
    // before it by name.
    EXPECT_EQ(window->ImportDialog(), (QStringList{b, a}));
    EXPECT_TRUE(seen.MultipleSelection);
    EXPECT_FALSE(seen.ShowHiddenFiles);
    EXPECT_FALSE(seen.AllowFolderSelection);
    EXPECT_EQ(seen.WindowTitle, "Select images to Upload");
    EXPECT_EQ(seen.PromptText, "Choose Your Spreads");
    EXPECT_EQ(seen.ActionButtonLabel, "Select");
    EXPECT_EQ(seen.CancelButtonLabel, "Cancel");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ImportDialogTest, CancelGivesNothing) {
    MyOpenDialog::setResponder([](const MyOpenDialog&) { return QStringList(); });
    EXPECT_TRUE(window->ImportDialog().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ImportDialogTest, AnUnreadableFileIsLeftOutWithTheSystemsErrorInOneMessage) {
    // A socket named like a JPEG: listed as a file, but opening it fails for root too.
    const QString socketFile = folder.filePath("socket.jpg");
    const int socketId = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketId, 0);
    const auto closeSocket = qScopeGuard([socketId] { ::close(socketId); });
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketFile);
    // The path must be shorter than sun_path so a zero byte from the value-initialised address
    // ends it, since memcpy copies no terminator.
    ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(socketId, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
        << std::strerror(errno);
    const QString readable = touch("open.jpg");
    MyOpenDialog::setResponder([&](const MyOpenDialog&) { return QStringList{socketFile, readable}; });
    EXPECT_EQ(window->ImportDialog(), QStringList{readable});
    EXPECT_EQ(messages, QStringList{QStringLiteral("IO Exception - LastErrorCode :%1%2. Error Code: %1")
                                        .arg(ENXIO)
                                        .arg(QString::fromLocal8Bit(std::strerror(ENXIO)))});
}

// The second argument says whether the path is a folder: folders pass whatever their name, files
// only when the last extension is jpg or jpeg in any case.
TEST(OpenDialogFilter, ListsFoldersAndJpegFilesByNameOnly) {
    EXPECT_TRUE(MyOpenDialog::shows("/a/Spreads", true));
    EXPECT_TRUE(MyOpenDialog::shows("/a/one.jpg", false));
    EXPECT_TRUE(MyOpenDialog::shows("/a/TWO.JPEG", false));
    EXPECT_TRUE(MyOpenDialog::shows("/a/three.JpG", false));
    EXPECT_FALSE(MyOpenDialog::shows("/a/four.png", false));
    EXPECT_FALSE(MyOpenDialog::shows("/a/five.jpg.txt", false));
    EXPECT_FALSE(MyOpenDialog::shows("/a/jpg", false));
}
} // namespace
