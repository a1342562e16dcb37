// Where and under which names the album-creation upload writes its copies.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "uploadcopies.h"

namespace {
// lstat reads a link's own mode, not its target's, and only the permission bits are kept. If lstat
// fails, the zeroed struct gives 0.
mode_t modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// This is the expected folder: the base path plus "/velbo-upload-" and the effective user id. A
// uid of 1000, for example, gives ".../velbo-upload-1000".
QString folderIn(const QTemporaryDir& tmp) {
    return tmp.path() + QStringLiteral("/velbo-upload-") + QString::number(geteuid());
}

TEST(UploadCopyFolder, IsMadePrivateAndAnOpenOneOfOursIsNarrowed) {
    QTemporaryDir tmp;
    const std::optional<QString> made = uploadCopyFolder(tmp.path());
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, folderIn(tmp));
    EXPECT_EQ(modeOf(*made), 0700u);

    // The folder is opened to 0777 so the second call has to narrow it. It also returns the same
    // path as the first call.
    ASSERT_EQ(::chmod(QFile::encodeName(*made).constData(), 0777), 0);
    EXPECT_EQ(uploadCopyFolder(tmp.path()), made);
    EXPECT_EQ(modeOf(*made), 0700u) << "a folder others could write into is closed again";
}

TEST(UploadCopyFolder, RefusesALinkOrAFileInItsPlace) {
    QTemporaryDir tmp;
    QTemporaryDir elsewhere;
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
    // A link to another folder stands where the upload folder would be. The link is refused, and
    // the 0755 on its target stays unchanged.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folderIn(tmp)));
    EXPECT_FALSE(uploadCopyFolder(tmp.path())) << "a link could lead the copies anywhere";
    EXPECT_EQ(modeOf(elsewhere.path()), 0755u) << "its target is left alone";

    QTemporaryDir other;
    QFile plain(folderIn(other));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A plain file in that place is refused too, and so is an empty base path.
    EXPECT_FALSE(uploadCopyFolder(other.path()));
    EXPECT_FALSE(uploadCopyFolder(QString()));
}

TEST(UploadCopyFileName, KeepsTheAlbumNameButNothingThatLeavesTheFolder) {
    const struct {
        QString album;
        int index;
        QString name;
    } cases[] = {
        {QStringLiteral("Smith"), 0, QStringLiteral("Smith0.jpg")},
        {QStringLiteral("Zoë & Émile Wedding"), 11, QStringLiteral("Zoë & Émile Wedding11.jpg")},
        {QStringLiteral("../../etc/passwd"), 1, QStringLiteral(".._.._etc_passwd1.jpg")},
        {QStringLiteral("a\nb\tc") + QChar(0) + QStringLiteral("d\x7f"), 2, QStringLiteral("a_b_c_d_2.jpg")},
        {QStringLiteral("."), 3, QStringLiteral("album3.jpg")},
        {QStringLiteral(".."), 4, QStringLiteral("album4.jpg")},
        {QString(), 5, QStringLiteral("album5.jpg")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uploadCopyFileName(c.album, c.index), c.name) << c.album.toStdString();
}

TEST(UploadCopyFileName, IsCutToTheFileSystemsLimitBetweenCharacters) {
    // 300 two-byte characters make 600 bytes, so the name must be cut. The cut keeps the "123.jpg"
    // end and stays within 255 bytes.
    const QString longName = QString(300, QChar(0x00E9)); // two bytes each in UTF-8
    const QString name = uploadCopyFileName(longName, 123);
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(QStringLiteral("é123.jpg")));
    // 100 spaces followed by 80 four-byte characters, each stored as a surrogate pair. chopped(5)
    // removes "0.jpg", so the last character left must not be a lone high surrogate.
    const QString emoji = QString(100, QChar(0x20)) + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(80);
    const QString cut = uploadCopyFileName(emoji, 0);
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_FALSE(cut.chopped(5).back().isHighSurrogate()) << "never half a character";
    // Creating the file shows that the file system accepts the cut name.
    QTemporaryDir tmp;
    QFile file(tmp.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << "the file system takes it";
}
} // namespace
