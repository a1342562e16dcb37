// The background download: only a complete, verified archive gets its "VBOupdate_" name; every
// other end leaves no file behind and the status empty.
#include <QFileInfo>

#include "updatefixture.h"

namespace {

// Each test starts with 1.1.4 published, its archive served, and the online version preset to
// "114". thread->run can therefore be called without a check first, and the kept archive is named
// from that version.
class DownloadTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        publish(1, 1, 4);
        archive = updatetest::stubArchive(QStringLiteral("1.1.4"));
        // An empty archive means the stub could not be built, and every comparison after it would
        // be meaningless.
        ASSERT_FALSE(archive.isEmpty());
        publishArchive(archive);
        SoftwareUpdate::currentOnlineVersion = QStringLiteral("114");
    }

    /// Runs one download to its end.
    void download() {
        // run starts the thread. waitForDownload then blocks until it ends, and a timeout stops
        // the test.
        thread->run();
        ASSERT_TRUE(waitForDownload());
    }

    /// Nothing of a download is left in the product folder, and nobody thinks one is under way.
    void expectNothingLeft() {
        // Files with the "Velbo-update-" prefix are the partial files a download writes. Neither a
        // partial file nor a named archive may remain, and the status must be empty.
        EXPECT_TRUE(updatetest::productFiles(QStringLiteral("VBOupdate")).isEmpty());
        EXPECT_TRUE(updatetest::productFiles(QStringLiteral("Velbo-update-")).isEmpty());
        EXPECT_TRUE(SoftwareUpdate::downloadStatus.isEmpty());
    }

    // The exact bytes served. They are used for the byte comparison, for the truncated case and
    // for setting the size limit.
    QByteArray archive;
};

TEST_F(DownloadTest, ACompleteArchiveIsKeptUnderItsVersionName) {
    download();
    EXPECT_EQ(SoftwareUpdate::downloadStatus, QStringLiteral("finished"));
    QFile kept(QDir(SoftwareUpdate::productFolder()).filePath(QStringLiteral("VBOupdate_114.zip")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The kept file must hold exactly the served bytes.
    EXPECT_EQ(kept.readAll(), archive);
    EXPECT_TRUE(updatetest::productFiles(QStringLiteral("Velbo-update-")).isEmpty());
}

TEST_F(DownloadTest, AnArchiveThatIsNotWholeOrNotTheBundleIsRefused) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Each case ends a download a different way: a short file served whole, a body cut on the
    // wire, an error page, a missing file, a dropped connection, a zip with no bundle, a bundle
    // whose program or whose own folder is a link, and a file one byte over the limit. The
    // link-bundle case points two folders above the installed program's folder, a place outside
    // the archive.
    const Case cases[] = {
        {"cut off halfway in the file", [this] { publishArchive(archive.left(archive.size() / 2)); }},
        {"cut off halfway on the wire",
         [this] { service.setFault(updatefiles::archivePath, {LocalService::FaultKind::CutBody}); }},
        {"an error page",
         [this] { service.setFault(updatefiles::archivePath, {LocalService::FaultKind::ServerError}); }},
        {"no archive on the server",
         [this] { QFile::remove(QDir(updatefiles::folder(data.path())).filePath("Velbo.zip")); }},
        {"a dropped connection",
         [this] { service.setFault(updatefiles::archivePath, {LocalService::FaultKind::Drop}); }},
        {"a zip without the bundle",
         [this] {
             publishArchive(updatetest::zipOf({{"Other/readme.txt", "hello"}}));
         }},
        {"a bundle whose program is a link",
         [this] { publishArchive(updatetest::archiveWithLinkedProgram(QStringLiteral("/bin/sh"))); }},
        {"a bundle folder that is a link",
         [this] {
             publishArchive(
                 updatetest::archiveWithLinkedBundle(QFileInfo(SoftwareUpdate::installHooks().executablePath)
                                                         .absoluteDir()
                                                         .absoluteFilePath(QStringLiteral("../.."))));
         }},
        {"an archive over the size limit", [this] { thread->archiveLimitBytes = archive.size() - 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case changes one thing on top of the clean state the previous pass restored.
        c.arrange();
        download();
        expectNothingLeft();
        EXPECT_FALSE(SoftwareUpdate::InstallerDownloaded());
        // Faults, the served archive and the size limit are put back after each case. This order
        // also republishes the file that "no archive on the server" removed and replaces the short
        // one.
        service.clearFaults();
        publishArchive(archive);
        thread->archiveLimitBytes = updatearchive::maxArchiveBytes;
    }
    // An archive of just the limit is taken.
    thread->archiveLimitBytes = archive.size();
    download();
    EXPECT_EQ(SoftwareUpdate::downloadStatus, QStringLiteral("finished"));
}

// The failing download must delete only its own partial file. The 120 archive named by
// installerVersion must stay.
TEST_F(DownloadTest, AFailureRemovesOnlyTheFileBeingWritten) {
    const QDir product(SoftwareUpdate::productFolder());
    updatetest::writeFile(product.filePath(QStringLiteral("VBOupdate_120.zip")), "another archive");
    SoftwareUpdate::installerVersion = QStringLiteral("120");
    service.setFault(updatefiles::archivePath, {LocalService::FaultKind::CutBody});
    download();
    EXPECT_EQ(updatetest::productFiles(QStringLiteral("VBOupdate")),
              QStringList{QStringLiteral("VBOupdate_120.zip")});
    EXPECT_TRUE(SoftwareUpdate::downloadStatus.isEmpty());
}

TEST_F(DownloadTest, PartialFilesLeftOverAreRemovedAtTheStart) {
    const QDir product(SoftwareUpdate::productFolder());
    // A partial file of another version, left from an earlier run, is removed when a download
    // starts. The new download still finishes.
    updatetest::writeFile(product.filePath(QStringLiteral("Velbo-update-113.part")), "left by a crash");
    download();
    EXPECT_EQ(product.entryList({QStringLiteral("Velbo-update-*")}, QDir::Files), QStringList());
    EXPECT_EQ(SoftwareUpdate::downloadStatus, QStringLiteral("finished"));
}

TEST_F(DownloadTest, AStalledTransferEndsAtTheLowSpeedLimit) {
    // The stall window is cut to one second, so the silent transfer ends well inside
    // waitForDownload's wait.
    thread->lowSpeedSeconds = 1;
    service.setFault(updatefiles::archivePath, {LocalService::FaultKind::Silence});
    download();
    expectNothingLeft();
}

TEST_F(DownloadTest, QuittingAbortsADownloadUnderWayAndStartsNone) {
    // The held request stays open. Waiting until the service holds exactly one such request puts
    // the download mid-transfer with status "started".
    service.setFault(updatefiles::archivePath, {LocalService::FaultKind::Hold});
    EXPECT_FALSE(SoftwareUpdate::UpdateIsAvailable());
    ASSERT_TRUE(testsupport::waitUntil([this] { return service.held(updatefiles::archivePath) == 1; }));
    EXPECT_EQ(SoftwareUpdate::downloadStatus, QStringLiteral("started"));

    // Quitting must stop the thread, remove the partial file, clear the status and show no
    // message.
    EXPECT_FALSE(SoftwareUpdate::UpdateClose());
    EXPECT_EQ(thread->state(), CoopThread::State::NotRunning);
    expectNothingLeft();
    EXPECT_TRUE(messages.isEmpty());

    // The quit-time check of a newer version that is not downloaded starts nothing.
    service.clearFaults();
    // The held request is released and the request count reset, so the next quit's requests can be
    // counted from zero.
    service.release();
    service.clearRequests();
    EXPECT_FALSE(SoftwareUpdate::UpdateClose());
    EXPECT_EQ(versionRequests(), 1u);
    EXPECT_EQ(thread->state(), CoopThread::State::NotRunning);
    // The quit-time check does see a newer version that has not been downloaded. It still neither
    // starts the thread nor leaves the flag for a later download.
    EXPECT_FALSE(SoftwareUpdate::runUpdateDownloader);
    EXPECT_EQ(archiveRequests(), 0u);
}

} // namespace
