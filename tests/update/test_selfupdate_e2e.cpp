// The whole update on the real program, out of process: it finds a newer version on the local
// service, downloads it in the background, installs it into its bundle and quits, and the script
// relaunches the new version.
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFileInfo>

#include "startchecks.h"
#include "updatefixture.h"

namespace {

// Result of one run of the program. An exit code of -1 with empty output stands for a run that did
// not finish within hangMs.
struct ProgramRun {
    int exitCode = -1;
    QString output;
};

// Each test starts with 1.1.4 and its archive published on the local service, while the bundle
// installed is 1.1.3.
class SelfUpdateEndToEnd : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        publish(1, 1, 4);
        publishArchive(updatetest::stubArchive(QStringLiteral("1.1.4")));
    }

    /// The real program as a bundle named name in the folder apps.
    QString installRealProgram(const QString& apps, const QString& name = QStringLiteral("Velbo")) {
        // The bundle is always made as Velbo, so any other name is reached by renaming that folder
        // afterwards.
        EXPECT_TRUE(updatetest::makeBundle(QStringLiteral(VELBO_BINARY), apps, false));
        const QString bundle = QDir(apps).filePath(name);
        if (name != QLatin1String("Velbo")) {
            EXPECT_TRUE(QDir().rename(QDir(apps).filePath(QStringLiteral("Velbo")), bundle));
        }
        return bundle;
    }

    /// Runs the bundle's program against the local service, with its own configuration folder.
    ProgramRun runProgram(const QString& bundle, const QStringList& arguments) {
        // The offscreen platform lets the program run with no display. XDG_CONFIG_HOME keeps its
        // preferences, lock and downloads under root. The service addresses and CA file point it
        // at the local service.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        environment.insert(QStringLiteral("VELBO_SERVICE_URL"), service.baseUrl());
        environment.insert(QStringLiteral("VELBO_SECURE_SERVICE_URL"), service.secureBaseUrl());
        environment.insert(QStringLiteral("VELBO_IMAGE_URL"), service.imageBaseUrl());
        environment.insert(QStringLiteral("VELBO_CA_FILE"), service.certificatePath());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QDir(bundle).filePath(QStringLiteral("usr/bin/velbo")), arguments);
        if (!program.waitForFinished(testsupport::hangMs))
            return {};
        return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput())};
    }

    QString configHome() const { return root.filePath(QStringLiteral("config")); }
    QString relaunchedFile() const { return QDir(configHome()).filePath(QStringLiteral("relaunched.txt")); }
    // Takes the lock file as free if it does not exist. Otherwise it is free only if a
    // non-blocking exclusive flock succeeds, and closing the descriptor lets go of that test lock
    // again. Any other error from open counts as held.
    bool nobodyHoldsTheLock() const {
        const QString name = QFileInfo(StartChecks::lockFilePath()).fileName();
        const QByteArray path =
            QFile::encodeName(QDir(configHome()).filePath(QStringLiteral("Velbo/") + name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }
    // Items, hidden ones included, in the program's Velbo configuration folder whose names start
    // with prefix.
    QStringList productFiles(const QString& prefix) const {
        return QDir(QDir(configHome()).filePath(QStringLiteral("Velbo")))
            .entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden);
    }

    /// The whole update of the bundle: run, quit, replaced, relaunched as the new version.
    void expectUpdated(const QString& bundle) {
        ASSERT_EQ(runProgram(bundle, {QStringLiteral("--version")}).output.trimmed(),
                  QStringLiteral("Velbo Desktop 1.1.3"));
        // The update run must exit 0, print the update window's title and fetch the archive
        // exactly once.
        const ProgramRun update = runProgram(bundle, {QStringLiteral("--self-update")});
        EXPECT_EQ(update.exitCode, 0) << update.output.toStdString();
        EXPECT_TRUE(update.output.contains(QStringLiteral("Good news all round.")))
            << update.output.toStdString();
        EXPECT_EQ(service.requestsTo(updatefiles::archivePath).size(), 1u);

        // The relaunched program tells its version.
        ASSERT_TRUE(testsupport::waitUntil([this] { return QFileInfo::exists(relaunchedFile()); }));
        QFile relaunched(relaunchedFile());
        ASSERT_TRUE(relaunched.open(QIODevice::ReadOnly));
        EXPECT_EQ(relaunched.readAll().trimmed(), QByteArray("Velbo Desktop 1.1.4"));
        // The copy that installed has let go of the preferences folder, for the new version to take.
        EXPECT_TRUE(nobodyHoldsTheLock());
        // The same path now runs 1.1.4, and neither the downloaded archive nor the .velbo-old
        // sibling is left behind.
        EXPECT_EQ(runProgram(bundle, {QStringLiteral("--version")}).output.trimmed(),
                  QStringLiteral("Velbo Desktop 1.1.4"));
        EXPECT_TRUE(productFiles(QStringLiteral("VBOupdate")).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral(".velbo-old")));
    }

    // Holds the configuration folder and the bundles' folders for the length of one test.
    QTemporaryDir root;
};

TEST_F(SelfUpdateEndToEnd, ANewerVersionIsDownloadedInstalledAndRelaunched) {
    expectUpdated(installRealProgram(root.filePath(QStringLiteral("Applications"))));
}

// Both the folder and the bundle's own name hold blanks and quotes, so the whole update path sees
// them.
TEST_F(SelfUpdateEndToEnd, ABundleWhosePathHoldsBlanksAndQuotesUpdates) {
    expectUpdated(installRealProgram(root.filePath(QStringLiteral("Ann's \"Apps\" folder")),
                                     QStringLiteral("Velbo 'Desktop' copy")));
}

TEST_F(SelfUpdateEndToEnd, AnArchiveCutOffHalfwayIsRefusedAndLeavesNoArchive) {
    const QString bundle = installRealProgram(root.filePath(QStringLiteral("Applications")));
    // The service cuts the archive's body short. The run must exit 1 and leave neither a VBOupdate
    // nor a Velbo-update- file, and the bundle must stay at 1.1.3.
    service.setFault(updatefiles::archivePath, {LocalService::FaultKind::CutBody});
    const ProgramRun update = runProgram(bundle, {QStringLiteral("--self-update")});
    EXPECT_EQ(update.exitCode, 1) << update.output.toStdString();
    EXPECT_TRUE(update.output.contains(QStringLiteral("could not be downloaded")))
        << update.output.toStdString();
    EXPECT_TRUE(productFiles(QStringLiteral("VBOupdate")).isEmpty());
    EXPECT_TRUE(productFiles(QStringLiteral("Velbo-update-")).isEmpty());
    EXPECT_EQ(runProgram(bundle, {QStringLiteral("--version")}).output.trimmed(),
              QStringLiteral("Velbo Desktop 1.1.3"));
}

TEST_F(SelfUpdateEndToEnd, AProgramOutsideABundleRefusesToUpdateItself) {
    // A bare copy of the binary under build/src, outside any bundle.
    const QString build = root.filePath(QStringLiteral("build/src"));
    QDir().mkpath(build);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELBO_BINARY), QDir(build).filePath(QStringLiteral("velbo"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    environment.insert(QStringLiteral("VELBO_SECURE_SERVICE_URL"), service.secureBaseUrl());
    environment.insert(QStringLiteral("VELBO_CA_FILE"), service.certificatePath());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QDir(build).filePath(QStringLiteral("velbo")), {QStringLiteral("--self-update")});
    ASSERT_TRUE(program.waitForFinished(testsupport::hangMs));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput())
                    .contains(QStringLiteral("This copy does not update itself.")));
    // Nothing is fetched for a copy that could not install it.
    EXPECT_EQ(versionRequests(), 0u);
    EXPECT_EQ(archiveRequests(), 0u);
    EXPECT_TRUE(productFiles(QStringLiteral("VBOupdate")).isEmpty());
}

} // namespace
