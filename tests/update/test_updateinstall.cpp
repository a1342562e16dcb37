// Installing a downloaded update: unpacking, the scripts and what they do to a bundle, the offer
// at quit, and failures.
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFileInfo>

#include "updatefixture.h"
#include "windowupdate.h"

namespace {

// One call to the startDetached hook: the program and its arguments.
struct Started {
    QString program;
    QStringList arguments;
};

// Replaces the start and quit hooks so nothing is really launched and the program does not quit.
// Each call is recorded instead, and startSucceeds lets a case make the start fail.
class InstallTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        // The hooks are swapped after the base SetUp. savedHooks was copied when the fixture was
        // built, before this swap, so TearDown restores the original hooks.
        installHooks.startDetached = [this](const QString& program, const QStringList& arguments) {
            started.push_back({program, arguments});
            return startSucceeds;
        };
        installHooks.quit = [this] { ++quits; };
    }

    void TearDown() override {
        // The hooks go back before the base teardown runs.
        installHooks = savedHooks;
        UpdateTest::TearDown();
    }

    /// The running program as a 1.1.3 bundle named name in the applications folder apps.
    QString installBundle(const QString& apps, const QString& name = QStringLiteral("Velbo")) {
        // The stub program is written in a work folder that is deleted when this function returns.
        QTemporaryDir work;
        const QString program = work.filePath(QStringLiteral("velbo"));
        EXPECT_TRUE(updatetest::writeFile(program, updatetest::stubProgram(QStringLiteral("1.1.3"))));
        EXPECT_TRUE(updatetest::makeBundle(program, apps, false));
        // An applications folder only its owner may change, whatever the umask.
        EXPECT_EQ(::chmod(QFile::encodeName(apps).constData(), 0755), 0);
        const QString bundle = QDir(apps).filePath(name);
        // makeBundle names the bundle "Velbo", so any other name is reached by renaming it.
        if (name != QLatin1String("Velbo")) {
            EXPECT_TRUE(QDir().rename(QDir(apps).filePath(QStringLiteral("Velbo")), bundle));
        }
        // installedBundle locates the bundle from this executable path, usr/bin/velbo inside the
        // bundle.
        installHooks.executablePath = QDir(bundle).filePath(QStringLiteral("usr/bin/velbo"));
        return bundle;
    }

    /// Publishes 1.1.4 and lets the check download it, so that the next check offers it.
    void downloadUpdate() {
        publish(1, 1, 4);
        publishArchive(updatetest::stubArchive(QStringLiteral("1.1.4")));
        // The first check only starts the download. The second, after the wait, must offer it as
        // 114.
        SoftwareUpdate::UpdateIsAvailable();
        ASSERT_TRUE(waitForDownload());
        ASSERT_TRUE(SoftwareUpdate::UpdateIsAvailable());
        ASSERT_EQ(SoftwareUpdate::installerVersion, QStringLiteral("114"));
    }

    static QStringList scriptLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Blank lines are dropped, so the line indices in the tests count only lines with text.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString product(const char* name) const {
        return QDir(SoftwareUpdate::productFolder()).filePath(QLatin1String(name));
    }

    /// Runs a script as the detached start would, for a program that has already ended; returns
    /// its exit code.
    static int runScript(const QString& script, const QStringList& pathFirst = {}) {
        // The script's first argument is a process id it waits on. A process that has already
        // ended lets the script go on at once.
        QProcess ended;
        ended.start(QStringLiteral("true"));
        // The id is read while the process runs, because QProcess::processId returns 0 once it has
        // finished.
        const qint64 endedId = ended.processId();
        ended.waitForFinished(testsupport::hangMs);
        QProcess process;
        // Directories in pathFirst go ahead of the inherited PATH, so the script finds the pkexec
        // written for the test before any real one.
        if (!pathFirst.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PATH"), pathFirst.join(QLatin1Char(':')) + QLatin1Char(':') +
                                                           environment.value(QStringLiteral("PATH")));
            process.setProcessEnvironment(environment);
        }
        process.start(QStringLiteral("/bin/bash"), {script, QString::number(endedId)});
        // A script that hangs counts as -1, never as a real exit code.
        if (!process.waitForFinished(testsupport::hangMs))
            return -1;
        return process.exitCode();
    }

    // The tests treat the appearance of this file as the sign that the relaunched program ran.
    static QString relaunchedFile() {
        return QDir(testsupport::configHome()).filePath(QStringLiteral("relaunched.txt"));
    }

    // Writes an executable pkexec into fakeBin and returns a path for runScript's pathFirst.
    QString fakePkexec() { return updatetest::writeFakePkexec(fakeBin.path()); }

    /// Offers the downloaded 1.1.4 and has it launched over bundle: the launch must say message alone,
    /// start nothing, write no script, unpack nothing, keep the archive and leave the bundle as it was.
    void expectRefusedWithNothingChanged(const QString& bundle, const QString& message) {
        // The archive is rewritten on each call, so a case starts with exactly one offered
        // archive.
        updatetest::writeFile(product("VBOupdate_114.zip"), updatetest::stubArchive(QStringLiteral("1.1.4")));
        messages.clear();
        ASSERT_TRUE(SoftwareUpdate::UpdateIsAvailable());
        SoftwareUpdate::LaunchInstaller();
        EXPECT_EQ(messages, QStringList{message});
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(quits, 0);
        EXPECT_FALSE(SoftwareUpdate::dontLaunchUpdater);
        EXPECT_EQ(updatetest::productFiles(QStringLiteral("VBOupdate")),
                  QStringList{QStringLiteral("VBOupdate_114.zip")});
        EXPECT_FALSE(QFileInfo::exists(product("update-staging")));
        EXPECT_FALSE(QFileInfo::exists(product("launcher.sh")));
        EXPECT_FALSE(QFileInfo::exists(product("updateScript.sh")));
        EXPECT_EQ(updatetest::versionOf(bundle), QStringLiteral("Velbo Desktop 1.1.3"));
    }

    // A reference into the shared hooks. Assignments here change what the update code calls.
    SoftwareUpdate::InstallHooks& installHooks = SoftwareUpdate::installHooks();
    const SoftwareUpdate::InstallHooks savedHooks = SoftwareUpdate::installHooks();
    std::vector<Started> started;
    // Set false to make the recorded start report failure.
    bool startSucceeds = true;
    int quits = 0;
    // Under /tmp, root's with the sticky bit, whatever $TMPDIR is: the way to an applications folder
    // that needs an administrator must be root's alone.
    QTemporaryDir apps{QStringLiteral("/tmp/velbo-apps-XXXXXX")};
    // Holds the pkexec written for the tests and the notes file of the probe test.
    QTemporaryDir fakeBin;
};

// shellQuote wraps a path in single quotes and turns each ' into '\''. Blanks, double quotes, $
// and backticks stay literal inside them.
TEST(ShellQuote, QuotesEveryPathAsOneWord) {
    EXPECT_EQ(SoftwareUpdate::shellQuote(QStringLiteral("/a/b")), QStringLiteral("'/a/b'"));
    EXPECT_EQ(SoftwareUpdate::shellQuote(QStringLiteral("/My Apps/Ann's \"Velbo\" $HOME`x`")),
              QStringLiteral("'/My Apps/Ann'\\''s \"Velbo\" $HOME`x`'"));
}

TEST_F(InstallTest, LaunchWritesTheScriptStartsItDetachedAndQuits) {
    const QString bundle = installBundle(apps.path());
    downloadUpdate();
    // QPointer becomes null if the window is deleted, so both a deleted window and a hidden one
    // pass.
    QPointer<WindowUpdate> window = new WindowUpdate;
    SoftwareUpdate::wu = window;

    // In a folder the user can write, the launch writes updateScript.sh, starts bash with that
    // script and this process's id, then quits once. The archive leaves the product folder, and no
    // launcher.sh is written.
    SoftwareUpdate::LaunchInstaller();
    ASSERT_EQ(started.size(), 1u);
    const QString script = product("updateScript.sh");
    EXPECT_EQ(started[0].program, QStringLiteral("/bin/bash"));
    EXPECT_EQ(started[0].arguments,
              (QStringList{script, QString::number(QCoreApplication::applicationPid())}));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(SoftwareUpdate::dontLaunchUpdater);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_TRUE(updatetest::productFiles(QStringLiteral("VBOupdate")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(product("launcher.sh")));
    EXPECT_TRUE(QFileInfo(script).isExecutable());

    // The script's non-empty lines: wait while the process id in $1 lives, pause, remove any
    // leftover and move the old bundle aside, pause, move the staged bundle into the bundle's
    // path, and relaunch in the background. One line between those steps is not checked here.
    const QStringList lines = scriptLines(script);
    const QString quoted = SoftwareUpdate::shellQuote(bundle);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("#!/bin/bash"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("kill -0 \"$1\"")));
    EXPECT_EQ(lines[2], QStringLiteral("sleep 4;"));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("rm -rf ")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("mv -T ") + quoted));
    EXPECT_EQ(lines[4], QStringLiteral("sleep 1;"));
    EXPECT_TRUE(lines[5].contains(QStringLiteral("mv -T ") +
                                  SoftwareUpdate::shellQuote(product("update-staging/Velbo")) +
                                  QLatin1Char(' ') + quoted));
    EXPECT_EQ(lines[7], QStringLiteral("nohup ") +
                            SoftwareUpdate::shellQuote(bundle + QStringLiteral("/usr/bin/velbo")) +
                            QStringLiteral(" >/dev/null 2>&1 &"));

    // What the script does once the program has ended.
    QFile::remove(relaunchedFile());
    // The script exits 0, the bundle reports 1.1.4, and the moved-aside copy is gone. The relaunch
    // runs in the background, hence the wait for its file.
    EXPECT_EQ(runScript(script), 0);
    EXPECT_EQ(updatetest::versionOf(bundle), QStringLiteral("Velbo Desktop 1.1.4"));
    ASSERT_TRUE(testsupport::waitUntil([] { return QFileInfo::exists(relaunchedFile()); }));
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral(".velbo-old")));
}

// Every path in the script is quoted by shellQuote. A folder and bundle name with blanks, both
// quote kinds and $ must still be replaced whole, marker included, with nothing else left beside
// it.
TEST_F(InstallTest, ABundleWhosePathHoldsBlanksAndQuotesIsReplaced) {
    const QString folder = apps.filePath(QStringLiteral("Ann's \"Apps\" here"));
    const QString bundle = installBundle(folder, QStringLiteral("Velbo 'Desktop' $copy"));
    downloadUpdate();
    SoftwareUpdate::LaunchInstaller();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(runScript(started[0].arguments[0]), 0);
    EXPECT_EQ(updatetest::versionOf(bundle), QStringLiteral("Velbo Desktop 1.1.4"));
    EXPECT_TRUE(QFileInfo(QDir(bundle).filePath(QLatin1String(SoftwareUpdate::bundleMarkerName))).isFile());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Velbo 'Desktop' $copy")});
}

// With the staged bundle gone, the move-in fails. The script must exit non-zero and put 1.1.3 back
// under its own name.
TEST_F(InstallTest, TheOldBundleIsPutBackWhenTheNewOneCannotMoveIn) {
    const QString bundle = installBundle(apps.path());
    downloadUpdate();
    SoftwareUpdate::LaunchInstaller();
    ASSERT_EQ(started.size(), 1u);
    // Something took the unpacked bundle away before the script ran.
    ASSERT_TRUE(QDir(product("update-staging/Velbo")).removeRecursively());
    EXPECT_NE(runScript(started[0].arguments[0]), 0);
    EXPECT_EQ(updatetest::versionOf(bundle), QStringLiteral("Velbo Desktop 1.1.3"));
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral(".velbo-old")));
}

// Runs only as root. folderWritable returning false forces the administrator route through
// launcher.sh.
TEST_F(InstallTest, AnApplicationsFolderThatNeedsAnAdministratorGoesThroughPkexec) {
    if (geteuid() != 0)
        GTEST_SKIP() << updatetest::needsRoot;
    const QString folder = apps.filePath(QStringLiteral("system apps"));
    const QString bundle = installBundle(folder);
    installHooks.folderWritable = [](const QString&) { return false; };
    // An archive whose files anyone may change: installed as root, they must not stay so.
    const QByteArray archive = updatetest::stubArchive(QStringLiteral("1.1.4"), true);
    ASSERT_FALSE(archive.isEmpty());
    publish(1, 1, 4);
    updatetest::writeFile(product("VBOupdate_114.zip"), archive);
    ASSERT_TRUE(SoftwareUpdate::UpdateIsAvailable());
    SoftwareUpdate::LaunchInstaller();
    const QString launcher = product("launcher.sh");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments.front(), launcher);
    EXPECT_TRUE(QFileInfo(launcher).isExecutable());
    EXPECT_TRUE(updatetest::productFiles(QStringLiteral("VBOupdate")).isEmpty());
    // No script file is left for root to run.
    EXPECT_FALSE(QFileInfo::exists(product("updateScript.sh")));

    // The prompt names everything root runs: the script's text, the archive and its hash.
    const QStringList launcherText = scriptLines(launcher);
    // Five non-empty lines. The one after the shebang is not checked here.
    ASSERT_EQ(launcherText.size(), 5);
    EXPECT_EQ(launcherText[0], QStringLiteral("#!/bin/bash"));
    EXPECT_EQ(launcherText[2], QStringLiteral("sleep 2;"));
    // The hash of the offered archive as lowercase hex, in the form the launcher line must carry.
    const QString sha256 =
        QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    // The elevated text goes to bash -c inline, with "velbo-update" as its $0, followed by the
    // staged archive, its hash and the bundle. A failure ends the launcher with 1 before the
    // relaunch line.
    EXPECT_EQ(launcherText[3], QStringLiteral("pkexec /bin/bash -c ") +
                                   SoftwareUpdate::shellQuote(SoftwareUpdate::elevatedInstallText()) +
                                   QStringLiteral(" velbo-update ") +
                                   SoftwareUpdate::shellQuote(product("update-staging/update.zip")) +
                                   QLatin1Char(' ') + sha256 + QLatin1Char(' ') +
                                   SoftwareUpdate::shellQuote(bundle) + QStringLiteral(" || exit 1;"));
    // The relaunch is the user's, after the administrator's part.
    EXPECT_TRUE(launcherText[4].startsWith(QStringLiteral("nohup ")));

    QFile::remove(relaunchedFile());
    // runScript puts the pkexec from fakeBin first on PATH.
    EXPECT_EQ(runScript(launcher, {fakePkexec()}), 0);
    EXPECT_EQ(updatetest::versionOf(bundle), QStringLiteral("Velbo Desktop 1.1.4"));
    ASSERT_TRUE(testsupport::waitUntil([] { return QFileInfo::exists(relaunchedFile()); }));
    // Root's bundle now, which only root may change; root's working folder is gone.
    updatetest::expectOnlyRootMayChange(bundle);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Velbo")});
}

// Runs only as root. Each case changes files after LaunchInstaller but before the script runs. A
// swapped archive fails the hash and leaves 1.1.3. A rewritten staged bundle and a planted
// updateScript.sh still end as 1.1.4, so neither decides what is installed.
TEST_F(InstallTest, WhatTheUserChangesAfterThePromptNeverRunsAsRoot) {
    if (geteuid() != 0)
        GTEST_SKIP() << updatetest::needsRoot;
    installHooks.folderWritable = [](const QString&) { return false; };
    publish(1, 1, 4);
    const QByteArray newer = updatetest::stubArchive(QStringLiteral("1.1.4"));
    const QByteArray forged = updatetest::stubArchive(QStringLiteral("6.6.6"));
    struct Case {
        const char* name;
        std::function<void()> tamper;
        int exitCode;
        const char* version;
    };
    const Case cases[] = {
        {"the archive is swapped for another",
         [&] { updatetest::writeFile(product("update-staging/update.zip"), forged); }, 1,
         "Velbo Desktop 1.1.3"},
        {"the unpacked bundle and an update script are rewritten",
         [&] {
             QDir(product("update-staging/Velbo")).removeRecursively();
             updatetest::writeFile(product("forged.zip"), forged);
             QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-q"), product("forged.zip"),
                                                         QStringLiteral("-d"), product("update-staging")});
             updatetest::writeFile(product("updateScript.sh"), "#!/bin/bash\ntouch /tmp/velbo-owned\n");
         },
         0, "Velbo Desktop 1.1.4"},
    };
    // Each case gets its own applications folder, numbered 0, 1, so no case sees the bundle
    // another one changed.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bundle = installBundle(apps.filePath(QString::number(i++)));
        updatetest::writeFile(product("VBOupdate_114.zip"), newer);
        started.clear();
        ASSERT_TRUE(SoftwareUpdate::UpdateIsAvailable());
        SoftwareUpdate::LaunchInstaller();
        ASSERT_EQ(started.size(), 1u);
        c.tamper();
        EXPECT_EQ(runScript(started[0].arguments[0], {fakePkexec()}), c.exitCode);
        EXPECT_EQ(updatetest::versionOf(bundle), QLatin1String(c.version));
        // Whatever the outcome, the bundle's folder holds the bundle alone, with no moved-aside
        // copy or staging left.
        EXPECT_EQ(QDir(QFileInfo(bundle).absolutePath())
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("Velbo")});
    }
}

// A lowercase prefix with an uppercase extension is found, installed and removed. The two
// case-sensitive listings show that no .zip or .ZIP file remains.
TEST_F(InstallTest, AnArchiveNamedInAnyLetterCaseIsInstalledAndRemoved) {
    const QString bundle = installBundle(apps.path());
    publish(1, 1, 4);
    updatetest::writeFile(product("vboupdate_114.ZIP"), updatetest::stubArchive(QStringLiteral("1.1.4")));
    ASSERT_TRUE(SoftwareUpdate::UpdateIsAvailable());
    SoftwareUpdate::LaunchInstaller();
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(QDir(SoftwareUpdate::productFolder())
                    .entryList({QStringLiteral("*.zip")}, QDir::Files | QDir::CaseSensitive)
                    .isEmpty());
    EXPECT_TRUE(QDir(SoftwareUpdate::productFolder())
                    .entryList({QStringLiteral("*.ZIP")}, QDir::Files | QDir::CaseSensitive)
                    .isEmpty());
    EXPECT_EQ(runScript(started[0].arguments[0]), 0);
    EXPECT_EQ(updatetest::versionOf(bundle), QStringLiteral("Velbo Desktop 1.1.4"));
}

// Each case must show the one failure message, keep the archive, not quit, and leave
// dontLaunchUpdater false.
TEST_F(InstallTest, AFailedInstallationSaysSoAndKeepsTheArchive) {
    const QString bundle = installBundle(apps.path());
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"an archive that does not unpack",
         [this] { updatetest::writeFile(product("VBOupdate_114.zip"), "not a zip at all"); }},
        {"a script that cannot be started", [this] { startSucceeds = false; }},
        {"an archive whose program is a link",
         [this] {
             updatetest::writeFile(product("VBOupdate_114.zip"),
                                   updatetest::archiveWithLinkedProgram(QStringLiteral("/bin/sh")));
         }},
        {"an archive whose bundle is a link",
         [this, &bundle] {
             updatetest::writeFile(product("VBOupdate_114.zip"), updatetest::archiveWithLinkedBundle(bundle));
         }},
    };
    publish(1, 1, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good archive is written first, so each case changes only the one thing it names.
        updatetest::writeFile(product("VBOupdate_114.zip"), updatetest::stubArchive(QStringLiteral("1.1.4")));
        c.arrange();
        messages.clear();
        ASSERT_TRUE(SoftwareUpdate::UpdateIsAvailable());
        SoftwareUpdate::LaunchInstaller();
        EXPECT_EQ(messages,
                  QStringList{QStringLiteral("The update could not be installed. Please try again later.")});
        EXPECT_EQ(updatetest::productFiles(QStringLiteral("VBOupdate")),
                  QStringList{QStringLiteral("VBOupdate_114.zip")});
        EXPECT_EQ(quits, 0);
        EXPECT_FALSE(SoftwareUpdate::dontLaunchUpdater);
        // The start is made to succeed again before the next case.
        startSucceeds = true;
    }
    // Nothing of the archives with links was unpacked.
    EXPECT_FALSE(QFileInfo::exists(product("update-staging/Velbo")));
}

TEST_F(InstallTest, ABundleFolderAnotherAccountCanChangeGetsNoAdministratorAndNothingChanges) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> arrange;
    };
    // Run without root, the folders are the user's own, which is as bad for the administrator.
    const Case cases[] = {
        {"a folder above it owned by another account",
         [](const QString& folder) {
             // Without root the folder already belongs to the user, so chown is done only as root,
             // to the other account for both owner and group.
             if (geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), updatetest::otherAccount,
                                   updatetest::otherAccount),
                           0);
             }
         }},
        {"its folder writable by its group",
         [](const QString& folder) {
             // The apps folder directly above the bundle becomes group-writable.
             ASSERT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("/apps")).constData(), 0775), 0);
         }},
    };
    // The user cannot write the folder, so only the administrator route is left, and that route
    // must be refused.
    installHooks.folderWritable = [](const QString&) { return false; };
    publish(1, 1, 4);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = apps.filePath(QString::number(i++));
        // The bundle lies at folder/apps/Velbo, so "folder" is the one above the bundle's own
        // folder.
        const QString bundle = installBundle(QDir(folder).filePath(QStringLiteral("apps")));
        c.arrange(folder);
        // The message names the absolute path of the bundle's folder, not the folder where the
        // change was made.
        expectRefusedWithNothingChanged(
            bundle, QStringLiteral("The update cannot be installed: you cannot write to %1, and an "
                                   "account other than the administrator's can change it or a folder "
                                   "above it. Please move Velbo Desktop to a folder of your own, or to "
                                   "one that only the administrator can change, and try again.")
                        .arg(QFileInfo(bundle).absolutePath()));
    }
}

// The sticky bit keeps others from the bundle only while it stands: the swap frees its name, and
// another account could take it before the new bundle moves in.
TEST_F(InstallTest, ABundleFolderOtherAccountsCanWriteDespiteTheStickyBitGetsNoRouteAndNothingChanges) {
    // mode is applied to the bundle's folder. probeWrites empties folderWritable so the default
    // probe runs, because the user can then really write there.
    struct Case {
        const char* name;
        mode_t mode;
        bool probeWrites;
    };
    const Case cases[] = {
        {"anyone may write it, and so may the photographer", 01777, true},
        // Run as root, the folder is root's, and the photographer outside its group.
        {"its group may write it, but not the photographer", 01775, false},
    };
    publish(1, 1, 4);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = apps.filePath(QString::number(i++));
        const QString bundle = installBundle(folder);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        // An empty function leaves the default probe in use. The lambda instead forces "not
        // writable", so the check reaches the administrator route.
        if (c.probeWrites)
            installHooks.folderWritable = {};
        else
            installHooks.folderWritable = [](const QString&) { return false; };
        expectRefusedWithNothingChanged(bundle,
                                        QStringLiteral("The update cannot be installed: other accounts can "
                                                       "write to %1. Please move Velbo Desktop to a folder "
                                                       "of your own, or to one that only the administrator "
                                                       "can change, and try again.")
                                            .arg(folder));
        // The refusal must leave nothing in the folder, including any probe file.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("Velbo")});
    }
}

TEST_F(InstallTest, TheWritabilityProbeNeverOpensANamePlantedInTheFolder) {
    const QString bundle = installBundle(apps.path());
    // Another account's link, under the name a probe might take, to the photographer's own file.
    const QString notes = fakeBin.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(updatetest::writeFile(notes, "the photographer's notes\n"));
    // The link sits under ".tester" in the applications folder and points to the notes file.
    ASSERT_TRUE(QFile::link(notes, apps.filePath(QStringLiteral(".tester"))));
    downloadUpdate();
    SoftwareUpdate::LaunchInstaller();
    ASSERT_EQ(started.size(), 1u);
    // The folder counts as writable, so the plain script route is taken rather than launcher.sh.
    EXPECT_EQ(started[0].arguments.front(), product("updateScript.sh"));
    QFile kept(notes);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The notes must keep their bytes, which shows the probe did not write through the link.
    EXPECT_EQ(kept.readAll(), QByteArray("the photographer's notes\n"));
    // The probe's own file went again.
    EXPECT_EQ(
        QDir(apps.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        (QStringList{QStringLiteral(".tester"), QStringLiteral("Velbo")}));
    // The bundle only had to exist, so its path goes unused.
    Q_UNUSED(bundle);
}

// installedBundle returns no bundle when the executable is reached through a linked bundle folder,
// or when the marker is a link rather than a file.
TEST_F(InstallTest, OnlyARealFolderWithTheMarkerIsTakenForTheBundle) {
    const QString bundle = installBundle(apps.path());
    const QString linked = apps.filePath(QStringLiteral("Linked"));
    ASSERT_TRUE(QFile::link(bundle, linked));
    installHooks.executablePath = QDir(linked).filePath(QLatin1String(SoftwareUpdate::bundleExecutable));
    EXPECT_FALSE(SoftwareUpdate::installedBundle());

    installHooks.executablePath = QDir(bundle).filePath(QLatin1String(SoftwareUpdate::bundleExecutable));
    // value_or lets a failed lookup print as an empty path instead of aborting on the optional.
    ASSERT_EQ(SoftwareUpdate::installedBundle().value_or(QString()), bundle);
    const QString marker = QDir(bundle).filePath(QLatin1String(SoftwareUpdate::bundleMarkerName));
    ASSERT_TRUE(QFile::remove(marker));
    // The marker is replaced by a link to the bundle's own executable, which exists but is not a
    // plain file.
    ASSERT_TRUE(QFile::link(QDir(bundle).filePath(QLatin1String(SoftwareUpdate::bundleExecutable)), marker));
    EXPECT_FALSE(SoftwareUpdate::installedBundle());
}

// holdsOnlyFilesAndFolders rejects a link to a file, a link to a folder and a pipe anywhere
// inside. It also rejects a link given as the top folder itself.
TEST(UnpackedBundle, HoldsOnlyPlainFilesAndFolders) {
    struct Case {
        const char* name;
        std::function<bool(const QDir& folder)> arrange;
        bool plain;
    };
    const Case cases[] = {
        {"files and folders", [](const QDir&) { return true; }, true},
        {"a link to a file",
         [](const QDir& folder) {
             return QFile::link(QStringLiteral("/bin/sh"), folder.filePath(QStringLiteral("usr/sh")));
         },
         false},
        {"a link to a folder",
         [](const QDir& folder) {
             return QFile::link(QStringLiteral("/tmp"), folder.filePath(QStringLiteral("usr/bin/tmp")));
         },
         false},
        {"a pipe",
         [](const QDir& folder) {
             return ::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("usr/pipe"))).constData(),
                             0644) == 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        const QDir folder(work.filePath(QStringLiteral("Velbo")));
        ASSERT_TRUE(updatetest::writeFile(folder.filePath(QStringLiteral("usr/bin/velbo")), "#!/bin/sh\n"));
        // arrange returns whether it could create its entry, so a case whose setup failed does not
        // count.
        ASSERT_TRUE(c.arrange(folder));
        EXPECT_EQ(updatearchive::holdsOnlyFilesAndFolders(folder.path()), c.plain);
        // A link to a plain folder is no plain folder.
        const QString linked = work.filePath(QStringLiteral("Linked"));
        ASSERT_TRUE(QFile::link(folder.path(), linked));
        EXPECT_FALSE(updatearchive::holdsOnlyFilesAndFolders(linked));
    }
}

// With no check run and no archive, LaunchInstaller starts nothing, shows nothing and does not
// quit.
TEST_F(InstallTest, NothingHappensWithoutADownloadedVersion) {
    installBundle(apps.path());
    SoftwareUpdate::LaunchInstaller();
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(quits, 0);
}

TEST_F(InstallTest, QuittingOffersADownloadedFreeUpdateOnce) {
    const QString bundle = installBundle(apps.path());
    downloadUpdate();

    // Declining the offer at quit keeps the archive and starts nothing.
    answer = false;
    EXPECT_FALSE(SoftwareUpdate::UpdateClose());
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "There is a free update available, would you like to install now?")});
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(updatetest::productFiles(QStringLiteral("VBOupdate")),
              QStringList{QStringLiteral("VBOupdate_114.zip")});

    // Accepting writes a script without the relaunch line, because the user is quitting, and quits
    // once.
    answer = true;
    messages.clear();
    EXPECT_FALSE(SoftwareUpdate::UpdateClose());
    EXPECT_EQ(messages.size(), 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(SoftwareUpdate::openAfterUpdate);
    // The lines are joined back so the whole script is searched for the relaunch command.
    EXPECT_FALSE(
        scriptLines(started[0].arguments[0]).join(QLatin1Char('\n')).contains(QStringLiteral("nohup")));
    EXPECT_EQ(quits, 1);

    // The quit that the installation makes passes the close event again: no second offer, no check.
    service.clearRequests();
    messages.clear();
    // The quit triggered by the installation reaches UpdateClose again. It must neither ask again
    // nor make a version request.
    EXPECT_FALSE(SoftwareUpdate::UpdateClose());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(versionRequests(), 0u);
    Q_UNUSED(bundle);
}

// Being up to date or having a paid upgrade makes one check and asks nothing. After a crash, with
// skipUpdateCheck set, no check is made at all.
TEST_F(InstallTest, QuittingWithoutAFreeUpdateOrAfterACrashAsksNothing) {
    installBundle(apps.path());
    struct Case {
        const char* name;
        int major, minor, bug;
        bool crashed;
        size_t checks;
    };
    const Case cases[] = {
        {"up to date", 1, 1, 3, false, 1},
        {"a paid upgrade", 2, 0, 0, false, 1},
        {"after a crash", 1, 1, 4, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        publish(c.major, c.minor, c.bug);
        app.skipUpdateCheck = c.crashed;
        service.clearRequests();
        EXPECT_FALSE(SoftwareUpdate::UpdateClose());
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(versionRequests(), c.checks);
        EXPECT_TRUE(started.empty());
    }
    // The crash flag lives on the shared app object, so it is cleared for the tests that follow.
    app.skipUpdateCheck = false;
}

} // namespace
