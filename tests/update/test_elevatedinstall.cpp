// The step that runs as root, run for real as pkexec runs it, on throwaway folders: it installs
// only a bundle of plain files and folders, from a plain archive of bounded size, over a bundle
// in a folder that only root can change; anything else is refused with nothing moved.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <QCryptographicHash>
#include <QFileInfo>

#include "updatefixture.h"

namespace {

bool setOwner(const QString& path, uint owner) {
    return ::lchown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

/// The 1.1.4 bundle's archive whose first entry is a pipe, followed by enough plain files that the
/// listing of the entries runs far past what a pipe holds (64 KiB).
QByteArray archiveLedByAPipe() {
    std::vector<std::pair<QString, QByteArray>> files{
        {QStringLiteral("Velbo/a-pipe"), QByteArray()},
        {QStringLiteral("Velbo/") + QLatin1String(SoftwareUpdate::bundleMarkerName),
         "Velbo Desktop bundle\n"},
        {QStringLiteral("Velbo/") + QLatin1String(SoftwareUpdate::bundleExecutable),
         updatetest::stubProgram(QStringLiteral("1.1.4"))}};
    for (int i = 0; i < 2000; ++i)
        files.emplace_back(
            QStringLiteral("Velbo/usr/share/velbo/part-%1.txt").arg(i, 4, 10, QLatin1Char('0')),
            QByteArray::number(i));
    QByteArray zip = updatetest::zipOf(files);
    // The central directory's first record is the first entry's; its upper external attributes are
    // the entry's Unix mode.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 20 > zip.size())
        return {};
    const auto u32 = [&zip](qsizetype at) {
        return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8 |
               quint32(quint8(zip[at + 2])) << 16 | quint32(quint8(zip[at + 3])) << 24;
    };
    const qsizetype directory = u32(end + 16);
    if (zip.mid(directory, 4) != QByteArray("PK\x01\x02", 4) ||
        !zip.mid(directory + 46, 12).startsWith("Velbo/a-pipe"))
        return {};
    const quint32 pipeMode = S_IFIFO | 0644;
    zip[directory + 40] = char(pipeMode & 0xff);
    zip[directory + 41] = char(pipeMode >> 8);
    return zip;
}

class ElevatedStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << updatetest::needsRoot;
        writeFakePkexec();
    }

    /// A fresh place: under a folder of root's, apps (root's, 0755) holds the 1.1.3 bundle of
    /// root's, and the archive of 1.1.4 lies in a folder of its own, as the user's side leaves it.
    void freshPlace() {
        // Not under $TMPDIR, which could be anybody's: /tmp is root's, with the sticky bit.
        place = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/velbo-step-XXXXXX"));
        ASSERT_TRUE(place->isValid());
        apps = place->filePath(QStringLiteral("apps"));
        bundle = installBundle(apps, QStringLiteral("1.1.3"));
        archive = place->filePath(QStringLiteral("staging/update.zip"));
        ASSERT_TRUE(updatetest::writeFile(archive, updatetest::stubArchive(QStringLiteral("1.1.4"))));
        target = bundle;
        limit = updatearchive::maxArchiveBytes;
    }

    /// A bundle of the version made by the repo's script in folder, which is made root's 0755.
    static QString installBundle(const QString& folder, const QString& version) {
        QTemporaryDir work;
        const QString program = work.filePath(QStringLiteral("velbo"));
        EXPECT_TRUE(updatetest::writeFile(program, updatetest::stubProgram(version)));
        EXPECT_TRUE(updatetest::makeBundle(program, folder, false));
        EXPECT_TRUE(setMode(folder, 0755));
        return QDir(folder).filePath(QStringLiteral("Velbo"));
    }

    /// A folder in the place that belongs to another account, with a bundle of its own.
    QString theirBundle(const QString& version) {
        const QString theirs = place->filePath(QStringLiteral("theirs"));
        const QString their = installBundle(theirs, version);
        EXPECT_EQ(QProcess::execute(
                      QStringLiteral("chown"),
                      {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(updatetest::otherAccount), theirs}),
                  0);
        return their;
    }

    void writeFakePkexec() { updatetest::writeFakePkexec(fakeBin.path()); }

    /// Runs the step as the launcher has pkexec run it: the text, the archive, the SHA-256 of the
    /// archive's bytes (read through a link, so that only the step's own checks refuse it) and the
    /// target, in an environment of nothing. Answers its exit code.
    int runStep() const {
        QFile file(archive);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray sha256 =
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        QProcess step;
        QProcessEnvironment nothing;
        nothing.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        step.setProcessEnvironment(nothing);
        step.start(QDir(fakeBin.path()).filePath(QStringLiteral("pkexec")),
                   {QStringLiteral("/bin/bash"), QStringLiteral("-c"),
                    SoftwareUpdate::elevatedInstallText(limit), QStringLiteral("velbo-update"), archive,
                    QString::fromLatin1(sha256), target});
        if (!step.waitForFinished(testsupport::hangMs))
            return -1;
        return step.exitStatus() == QProcess::NormalExit ? step.exitCode() : -1;
    }

    /// Every item of the place with its kind, owner, mode and link target: what "nothing moved"
    /// compares.
    QStringList snapshot() const {
        QStringList items;
        QDirIterator it(place->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo item(it.next());
            items << QDir(place->path()).relativeFilePath(item.filePath()) + QLatin1Char(' ') +
                         QString::number(item.ownerId()) + QLatin1Char(' ') +
                         QString::number(int(item.permissions()), 8) + QLatin1Char(' ') +
                         (item.isSymLink() ? item.symLinkTarget() : QString::number(item.size()));
        }
        items.sort();
        return items;
    }

    QTemporaryDir fakeBin;
    std::unique_ptr<QTemporaryDir> place;
    QString apps;
    QString bundle;
    QString archive;
    QString target;
    qint64 limit = updatearchive::maxArchiveBytes;
};

TEST_F(ElevatedStepTest, APlainArchiveReplacesARootsBundleWithOneThatOnlyRootMayChange) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"in a folder of root's", [] {}},
        // Others may make items in a sticky folder of root's, but not move or remove root's
        // folder of the bundle.
        {"in a folder of root's under a folder of root's with the sticky bit",
         [this] { ASSERT_TRUE(setMode(place->path(), 01777)); }},
        {"in a folder whose name holds blanks, quotes, $() and a line break",
         [this] {
             apps = place->filePath(QStringLiteral("Ann's \"Apps\" $(touch owned) `touch owned`\nhere"));
             bundle = target = installBundle(apps, QStringLiteral("1.1.3"));
         }},
        {"an archive whose files anyone may change",
         [this] { updatetest::writeFile(archive, updatetest::stubArchive(QStringLiteral("1.1.4"), true)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshPlace();
        c.arrange();
        EXPECT_EQ(runStep(), 0);
        EXPECT_EQ(updatetest::versionOf(bundle), QStringLiteral("Velbo Desktop 1.1.4"));
        updatetest::expectOnlyRootMayChange(bundle);
        // Neither the old bundle nor root's working folder stays behind.
        EXPECT_EQ(QDir(apps).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("Velbo")});
    }
}

TEST_F(ElevatedStepTest, AnythingButAPlainBundleOverARootsBundleIsRefusedAndNothingMoves) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        // The archive.
        {"the archive's program is a link to another account's file",
         [this] {
             const QString their = theirBundle(QStringLiteral("6.6.6"));
             updatetest::writeFile(archive, updatetest::archiveWithLinkedProgram(QDir(their).filePath(
                                                QLatin1String(SoftwareUpdate::bundleExecutable))));
         }},
        {"the archive's Velbo is a link to another account's folder",
         [this] {
             updatetest::writeFile(archive,
                                   updatetest::archiveWithLinkedBundle(theirBundle(QStringLiteral("6.6.6"))));
         }},
        {"a link at the archive's path",
         [this] {
             const QString real = place->filePath(QStringLiteral("elsewhere.zip"));
             ASSERT_TRUE(QFile::rename(archive, real));
             ASSERT_TRUE(QFile::link(real, archive));
         }},
        {"an archive over the size limit", [this] { limit = QFileInfo(archive).size() - 1; }},
        {"an archive whose first entry is a pipe, listed in more than a pipe holds",
         [this] {
             ASSERT_TRUE(updatetest::writeFile(archive, archiveLedByAPipe()));
             QProcess listing;
             listing.start(QStringLiteral("unzip"),
                           {QStringLiteral("-Z"), QStringLiteral("-s"), archive, QStringLiteral("*")});
             ASSERT_TRUE(listing.waitForFinished(testsupport::hangMs));
             const QByteArray kinds = listing.readAllStandardOutput();
             ASSERT_TRUE(kinds.startsWith('p')) << kinds.left(200).toStdString();
             ASSERT_GT(kinds.size(), 64 * 1024);
         }},
        // The target.
        {"a target reached through a folder another account owns",
         [this] {
             const QString theirs = place->filePath(QStringLiteral("theirs"));
             target = installBundle(QDir(theirs).filePath(QStringLiteral("apps")), QStringLiteral("1.1.3"));
             ASSERT_TRUE(setOwner(theirs, updatetest::otherAccount));
         }},
        {"a target whose parent its group may write", [this] { ASSERT_TRUE(setMode(apps, 0775)); }},
        // While the bundle is aside, another account could take its name there.
        {"a target whose parent anyone may write, with the sticky bit",
         [this] { ASSERT_TRUE(setMode(apps, 01777)); }},
        {"a target whose parent its group may write, with the sticky bit",
         [this] { ASSERT_TRUE(setMode(apps, 01775)); }},
        {"a target without the bundle's marker",
         [this] {
             target = QDir(apps).filePath(QStringLiteral("Documents"));
             updatetest::writeFile(QDir(target).filePath(QStringLiteral("letter.txt")), "Dear client\n");
         }},
        {"a target that is a link to a bundle",
         [this] {
             target = QDir(apps).filePath(QStringLiteral("Linked"));
             ASSERT_TRUE(QFile::link(bundle, target));
         }},
        {"a target named with ..", [this] { target = apps + QStringLiteral("/../apps/Velbo"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshPlace();
        c.arrange();
        const QStringList before = snapshot();
        EXPECT_NE(runStep(), 0);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(updatetest::versionOf(bundle), QStringLiteral("Velbo Desktop 1.1.3"));
    }
}

} // namespace
