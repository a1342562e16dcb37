// The update check: reading the information file, comparing versions, the outcomes, and the
// download it starts.
#include "updatefixture.h"
#include "windowupdate.h"

namespace {

struct ReadCase {
    const char* key;
    const char* text;
    qint64 expected;
};

// The table pins down how getVersionOnline reads the version file, whose items are split at
// "<newItem>". The key is found inside a longer name too: "debugversion=9" answers "bugversion"
// with 9. Letter case does not matter: "MajorVersion=1" gives 1. An item with two equals signs is
// skipped and the search goes on, so "majorversion=1=2<newItem>majorversion=3" gives 3. The first
// usable item decides even when its value is empty: "majorversion=<newItem>majorversion=2" gives
// 0. Blanks and line ends around an item are ignored. "1.9" reads as 1, non-digits read as 0, and
// empty text reads as 0.
TEST(GetVersionOnline, ReadsTheFirstItemThatHoldsTheKeyWithOneEquals) {
    const ReadCase cases[] = {
        {"majorversion", "majorversion=1<newItem>minorversion=2<newItem>bugversion=0", 1},
        {"minorversion", "majorversion=1<newItem>minorversion=2<newItem>bugversion=0", 2},
        {"majorversion", "MajorVersion=1", 1},
        {"majorversion", "majorversion=1=2", 0},
        {"majorversion", "majorversion", 0},
        {"majorversion", "majorversion=1.9", 1},
        {"majorversion", "majorversion=x", 0},
        {"bugversion", "bugversion=4\n<newItem>other=1", 4},
        {"majorversion", "majorversion=<newItem>majorversion=2", 0},
        {"bugversion", "debugversion=9<newItem>bugversion=4", 9},
        {"majorversion", "majorversion=1=2<newItem>majorversion=3", 3},
        {"majorversion", "\r\n majorversion= 7 \r\n", 7},
        {"majorversion", "", 0},
    };
    // The key and the text go into the failure message, so a failing row can be told apart from
    // the others.
    for (const ReadCase& c : cases)
        EXPECT_EQ(SoftwareUpdate::getVersionOnline(QLatin1String(c.key), QLatin1String(c.text)), c.expected)
            << c.key << " in " << c.text;
}

// Ordering compares major, then minor, then bug, as numbers. text() joins the three numbers with
// no separator, so 1.1.10 shows as "1110" and 1.1.3 as "113". As text, "1110" sorts before "113",
// yet the versions order the other way.
TEST(UpdateVersion, ComparesAsNumberTriplesAndShowsRunTogether) {
    EXPECT_LT((UpdateVersion{1, 1, 3}), (UpdateVersion{1, 1, 10}));
    EXPECT_LT((UpdateVersion{1, 1, 3}), (UpdateVersion{1, 2, 0}));
    EXPECT_LT((UpdateVersion{1, 9, 9}), (UpdateVersion{2, 0, 0}));
    EXPECT_EQ((UpdateVersion{1, 1, 10}).text(), QStringLiteral("1110"));
    // The running program is 1.1.3. The expectations in every other test are worked out from that
    // version.
    EXPECT_EQ(SoftwareUpdate::runningVersion().text(), QStringLiteral("113"));
}

// With the online version equal to the running one, the check finishes at once. It starts no
// download thread, gives no link, and still records the online version as text.
TEST_F(UpdateTest, UpToDateWhenTheOnlineVersionIsTheRunningOne) {
    publish(1, 1, 3);
    EXPECT_FALSE(SoftwareUpdate::UpdateIsAvailable());
    EXPECT_EQ(SoftwareUpdate::Title, QStringLiteral("Happy Days."));
    EXPECT_EQ(SoftwareUpdate::message,
              QStringLiteral("It's all good, You are up to date and world peace is around the corner."));
    EXPECT_TRUE(SoftwareUpdate::link.isEmpty());
    EXPECT_EQ(SoftwareUpdate::currentOnlineVersion, QStringLiteral("113"));
    EXPECT_EQ(thread->state(), CoopThread::State::NotRunning);
    // One check makes exactly one request for the version file.
    EXPECT_EQ(versionRequests(), 1u);
    // The file comes from the secure host.
    EXPECT_EQ(service.requestsTo(updatefiles::versionFilePath).front().scheme, "https");
}

TEST_F(UpdateTest, ANewerVersionIsDownloadedInTheBackgroundAndThenOffered) {
    // 1.1.10 is newer than 1.1.3, although "1110" sorts before "113" as text.
    publish(1, 1, 10);
    publishArchive(updatetest::stubArchive(QStringLiteral("1.1.10")));
    // The flag is set first so the next lines can show that the check clears it.
    SoftwareUpdate::DoUpdateCheckOnWinOpen = true;

    // While the archive downloads, the check reports no update yet and says the download is under
    // way, with the thread running.
    EXPECT_FALSE(SoftwareUpdate::UpdateIsAvailable());
    EXPECT_FALSE(SoftwareUpdate::DoUpdateCheckOnWinOpen);
    EXPECT_EQ(SoftwareUpdate::Title, QStringLiteral("Update in progress."));
    EXPECT_EQ(SoftwareUpdate::message,
              QStringLiteral("An update was found and is being downloaded.  Please check back in a minute."));
    EXPECT_NE(thread->state(), CoopThread::State::NotRunning);

    // The remaining expectations need the thread's end, so a timed-out wait stops the test here.
    ASSERT_TRUE(waitForDownload());
    EXPECT_EQ(SoftwareUpdate::downloadStatus, QStringLiteral("finished"));
    // The archive's name carries the run-together version: "VBOupdate_" plus "1110" plus ".zip".
    EXPECT_EQ(updatetest::productFiles(QStringLiteral("VBOupdate")),
              QStringList{QStringLiteral("VBOupdate_1110.zip")});
    EXPECT_EQ(service.requestsTo(updatefiles::archivePath).front().scheme, "https");

    // The second check finds the finished archive and offers it. A new bug version on the same
    // major is free, and the link is the install action rather than a web address.
    EXPECT_TRUE(SoftwareUpdate::UpdateIsAvailable());
    EXPECT_FALSE(SoftwareUpdate::paidUpgrade);
    EXPECT_EQ(SoftwareUpdate::installerVersion, QStringLiteral("1110"));
    EXPECT_EQ(SoftwareUpdate::Title, QStringLiteral("Good news all round."));
    EXPECT_EQ(SoftwareUpdate::message,
              QStringLiteral("There is new version and this update is free for you, cool "
                             "huh?  Click the link to install the latest update"));
    EXPECT_EQ(SoftwareUpdate::link, QStringLiteral("Launch Installer"));
    // Offered, not downloaded again.
    EXPECT_EQ(archiveRequests(), 1u);
}

// 1.0.99 sorts below 1.1.3, so it counts as up to date and the archive is never requested.
TEST_F(UpdateTest, AnOlderOnlineVersionIsNeitherDownloadedNorOffered) {
    publish(1, 0, 99);
    EXPECT_FALSE(SoftwareUpdate::UpdateIsAvailable());
    EXPECT_EQ(SoftwareUpdate::Title, QStringLiteral("Happy Days."));
    EXPECT_EQ(thread->state(), CoopThread::State::NotRunning);
    EXPECT_EQ(archiveRequests(), 0u);
}

// A higher major version (2 against the running 1) is a paid upgrade. Its link is the upgrade page
// on the secure host, and the download still starts in the background.
TEST_F(UpdateTest, ANewMajorVersionIsAPaidUpgradeAndIsDownloadedToo) {
    publish(2, 0, 0);
    publishArchive(updatetest::stubArchive(QStringLiteral("2.0.0")));
    EXPECT_TRUE(SoftwareUpdate::UpdateIsAvailable());
    EXPECT_TRUE(SoftwareUpdate::paidUpgrade);
    EXPECT_EQ(SoftwareUpdate::Title, QStringLiteral("News Flash!"));
    EXPECT_EQ(
        SoftwareUpdate::message,
        QStringLiteral("Velbo Desktop has an awesome new upgrade, check out the link for more details."));
    EXPECT_EQ(SoftwareUpdate::link, service.secureBaseUrl() + QStringLiteral("/velbodesktop/upgrade"));
    ASSERT_TRUE(waitForDownload());

    // Once downloaded, the same version is a free update waiting to be installed.
    EXPECT_TRUE(SoftwareUpdate::UpdateIsAvailable());
    EXPECT_FALSE(SoftwareUpdate::paidUpgrade);
    EXPECT_EQ(SoftwareUpdate::Title, QStringLiteral("Good news all round."));
}

// Every case must end as a failed check, never as "Happy Days.". That includes a readable file
// whose major version is 0.
TEST_F(UpdateTest, AnUnreachableHostOrAnUnreadableReplyIsAFailedCheckNotUpToDate) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // The first case sets the secure service URL variable to an address the fixture's service does
    // not serve. The loop restores it after each case.
    const Case cases[] = {
        {"no host", [] { qputenv("VELBO_SECURE_SERVICE_URL", "http://127.0.0.1:9"); }},
        {"server error",
         [this] { service.setFault(updatefiles::versionFilePath, {LocalService::FaultKind::ServerError}); }},
        {"dropped",
         [this] { service.setFault(updatefiles::versionFilePath, {LocalService::FaultKind::Drop}); }},
        {"no version in it", [this] { publish(0, 4, 0); }},
        {"not the file", [this] { updatefiles::setVersionFile(service, "<html>Moved</html>"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An archive is planted before each case, with content that is not a real archive. A
        // failed check must neither delete it nor fetch another.
        updatetest::writeFile(
            QDir(SoftwareUpdate::productFolder()).filePath(QStringLiteral("VBOupdate_114.zip")),
            "PK-not-looked-at");
        c.arrange();
        SoftwareUpdate::DoUpdateCheckOnWinOpen = true;
        EXPECT_FALSE(SoftwareUpdate::UpdateIsAvailable());
        EXPECT_FALSE(SoftwareUpdate::DoUpdateCheckOnWinOpen);
        EXPECT_EQ(SoftwareUpdate::Title, QStringLiteral("Update check failed."));
        EXPECT_TRUE(SoftwareUpdate::message.contains(QStringLiteral("update server could not be reached")));
        // An empty online version also keeps InstallerDownloaded from reporting an archive, as the
        // later test shows.
        EXPECT_TRUE(SoftwareUpdate::currentOnlineVersion.isEmpty());
        // A failed check leaves a downloaded archive alone.
        EXPECT_EQ(updatetest::productFiles(QStringLiteral("VBOupdate")),
                  QStringList{QStringLiteral("VBOupdate_114.zip")});
        EXPECT_EQ(archiveRequests(), 0u);
        // Faults and the URL variable are reset at the end of each case. Otherwise the first
        // case's unreachable address would make every later case fail for that reason alone.
        service.clearFaults();
        qputenv("VELBO_SECURE_SERVICE_URL", service.secureBaseUrl().toUtf8());
    }
}

TEST_F(UpdateTest, AnArchiveOfAnotherVersionIsDeletedAndTheDueOneDownloaded) {
    publish(1, 1, 4);
    publishArchive(updatetest::stubArchive(QStringLiteral("1.1.4")));
    const QDir product(SoftwareUpdate::productFolder());
    // Left from before the program was updated to 1.1.3, and one of a version that is not online.
    updatetest::writeFile(product.filePath(QStringLiteral("VBOupdate_113.zip")), "old archive");
    EXPECT_FALSE(SoftwareUpdate::UpdateIsAvailable());
    // This is checked before waiting, so the stale archive is removed by the check itself and not
    // by the download thread.
    EXPECT_TRUE(updatetest::productFiles(QStringLiteral("VBOupdate_113")).isEmpty());
    ASSERT_TRUE(waitForDownload());
    EXPECT_EQ(updatetest::productFiles(QStringLiteral("VBOupdate")),
              QStringList{QStringLiteral("VBOupdate_114.zip")});
    EXPECT_TRUE(SoftwareUpdate::UpdateIsAvailable());
}

TEST_F(UpdateTest, WithoutAMainWindowTheDownloadWaitsForTheDelayedCheck) {
    publish(1, 1, 4);
    publishArchive(updatetest::stubArchive(QStringLiteral("1.1.4")));
    // With no main window, the check must not start the thread.
    app.wm = nullptr;
    EXPECT_FALSE(SoftwareUpdate::UpdateIsAvailable());
    // Instead the check leaves a flag for the delayed check to act on.
    EXPECT_TRUE(SoftwareUpdate::runUpdateDownloader);
    // Never "in progress" without a thread to do it.
    EXPECT_EQ(SoftwareUpdate::Title, QStringLiteral("Happy Days."));
    EXPECT_EQ(thread->state(), CoopThread::State::NotRunning);

    // The delayed check with nobody signed in opens no window and starts the download once.
    SoftwareUpdate::delayedUpdateCheck(QString(), thread);
    // The delayed check, called with an empty user name and the thread, consumes the flag, creates
    // no update window, and starts exactly one download.
    EXPECT_FALSE(SoftwareUpdate::runUpdateDownloader);
    EXPECT_FALSE(SoftwareUpdate::wu);
    ASSERT_TRUE(waitForDownload());
    EXPECT_EQ(archiveRequests(), 1u);
}

// InstallerDownloaded scans the product folder. The name prefix is matched in any letter case. The
// part after "_" must be digits only, so "VBOupdate.zip" and "VBOupdate_1.2.zip" are passed over.
// A file holding just "PK" is refused where "PK!" passes, and partial files are ignored. When 120
// and 114 are both present, 114 is reported, which is also the online version.
TEST_F(UpdateTest, FindsOnlyArchivesNamedWithDigitsTakingTheFirstByName) {
    // The online version is set directly, because with none the function reports nothing, as the
    // end of this test shows.
    SoftwareUpdate::currentOnlineVersion = QStringLiteral("114");
    QDir product(SoftwareUpdate::productFolder());
    struct Case {
        QStringList files; // name, then the bytes it holds
        bool found;
        const char* version;
    };
    const Case cases[] = {
        {{QStringLiteral("VBOupdate_114.zip"), QStringLiteral("PK!")}, true, "114"},
        {{QStringLiteral("vboupdate_114.zip"), QStringLiteral("PK!")}, true, "114"},
        {{QStringLiteral("VBOupdate_114.zip"), QStringLiteral("PK")}, false, ""},
        {{QStringLiteral("VBOupdate.zip"), QStringLiteral("PK!"), QStringLiteral("VBOupdate_1.2.zip"),
          QStringLiteral("PK!")},
         false,
         ""},
        {{QStringLiteral("VBOupdate_120.zip"), QStringLiteral("PK!"), QStringLiteral("VBOupdate_114.zip"),
          QStringLiteral("PK!")},
         true,
         "114"},
        {{QStringLiteral("Velbo-update-114.part"), QStringLiteral("PK!")}, false, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty product folder.
        product.removeRecursively();
        // The list alternates names and contents, so it is walked two entries at a time.
        for (int i = 0; i < c.files.size(); i += 2)
            updatetest::writeFile(product.filePath(c.files[i]), c.files[i + 1].toUtf8());
        EXPECT_EQ(SoftwareUpdate::InstallerDownloaded(), c.found)
            << c.files.join(QLatin1Char(' ')).toStdString();
        // A case that finds nothing expects an empty installerVersion, so a miss clears the value
        // left by an earlier case.
        EXPECT_EQ(SoftwareUpdate::installerVersion, QLatin1String(c.version));
    }

    // Not while a download writes, and not without an online version (which leaves the old value).
    SoftwareUpdate::downloadStatus = QStringLiteral("started");
    EXPECT_FALSE(SoftwareUpdate::InstallerDownloaded());
    SoftwareUpdate::downloadStatus.clear();
    // The value 999 shows that a call with no online version returns before touching
    // installerVersion.
    SoftwareUpdate::installerVersion = QStringLiteral("999");
    SoftwareUpdate::currentOnlineVersion.clear();
    EXPECT_FALSE(SoftwareUpdate::InstallerDownloaded());
    EXPECT_EQ(SoftwareUpdate::installerVersion, QStringLiteral("999"));
}

// DeleteInstaller removes only the archive of installerVersion, in any spelling, and empties the
// download status. "VBOupdate_1140.zip" stays although its name begins with the same characters.
TEST_F(UpdateTest, DeleteInstallerRemovesOnlyTheNamedArchive) {
    const QDir product(SoftwareUpdate::productFolder());
    // Any spelling of the archive's name is that archive's, as the check that finds it has it.
    for (const char* name : {"VBOupdate_114.zip", "vboupdate_114.ZIP", "VBOupdate_1140.zip",
                             "VBOupdate_120.zip", "preferences.txt"})
        updatetest::writeFile(product.filePath(QLatin1String(name)), "x");
    SoftwareUpdate::installerVersion = QStringLiteral("114");
    SoftwareUpdate::downloadStatus = QStringLiteral("finished");
    SoftwareUpdate::DeleteInstaller();
    EXPECT_TRUE(SoftwareUpdate::downloadStatus.isEmpty());
    // The listing is sorted by name, so the expected list shows that both spellings of 114 went
    // and nothing else did.
    EXPECT_EQ(product.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("VBOupdate_1140.zip"), QStringLiteral("VBOupdate_120.zip"),
                           QStringLiteral("preferences.txt")}));
    // A missing file is no failure.
    SoftwareUpdate::DeleteInstaller();
}

} // namespace
