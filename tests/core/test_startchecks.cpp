// The preferences folder's privacy and its lock at start.
#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include "corefixture.h"
#include "preferences.h"
#include "startchecks.h"
#include "testsupport.h"

namespace {

class StartChecksTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The usual umask of a desktop session: made with the default mode, a folder is 0755.
        previousUmask = ::umask(022);
    }
    void TearDown() override {
        if (holder > 0)
            killHolder();
        ::umask(previousUmask);
        CoreTest::TearDown();
    }

    static QByteArray lockPath() { return QFile::encodeName(StartChecks::lockFilePath()); }
    static std::optional<struct stat> lockFileStat() {
        struct stat info {};
        if (::lstat(lockPath().constData(), &info) != 0)
            return std::nullopt;
        return info;
    }
    static unsigned folderMode() {
        struct stat info {};
        if (::stat(QFile::encodeName(preferencesFolder()).constData(), &info) != 0)
            return 0;
        return info.st_mode & 0777;
    }
    static QByteArray lockFileText() {
        QFile file(StartChecks::lockFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    static void leaveLockFile(const QByteArray& text) {
        QDir().mkpath(preferencesFolder());
        QFile file(StartChecks::lockFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }

    /// Another process takes the lock as a running copy does and keeps it until it is killed.
    void startHolder() {
        ASSERT_TRUE(QDir().mkpath(preferencesFolder()));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const QByteArray path = lockPath();
        holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            // Only async-signal-safe calls in the child of a threaded process.
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
            const char taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            if (::write(ready[1], &taken, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char taken = 0;
        ASSERT_EQ(::read(ready[0], &taken, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(taken, 'y');
    }
    void killHolder() {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        holder = -1;
    }

    mode_t previousUmask = 0;
    pid_t holder = -1;
};

TEST_F(StartChecksTest, EveryStepThatMakesThePreferencesFolderLeavesItPrivate) {
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"the lock", [] { StartChecks::lockPreferencesFolder(0); }},
        {"the preferences", [] { Preferences prefs; }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        QDir(preferencesFolder()).removeRecursively();
        step();
        EXPECT_EQ(folderMode(), 0700u) << "made";

        // An earlier start left it open to every account.
        ASSERT_EQ(::chmod(QFile::encodeName(preferencesFolder()).constData(), 0755), 0);
        step();
        EXPECT_EQ(folderMode(), 0700u) << "narrowed";
    }
}

// Nothing is read from the file and nothing removes it: whatever a start cut off, a power cut or
// an earlier version left there, the lock is the kernel's, and nobody holds it.
TEST_F(StartChecksTest, WhateverFileIsLeftAtTheLocksNameOpensAtOnceAndStays) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const std::vector<std::pair<const char*, std::optional<QByteArray>>> leftovers = {
        {"no file", std::nullopt},
        {"empty", QByteArray()},
        {"cut short in its number", "12"},
        {"cut short after its number", "4242\nvelbo"},
        {"an earlier version's, of a process that has gone", "4194305\nvelbo\n" + host + "\n"},
        // A number used again by a running process: reading it would refuse the start.
        {"an earlier version's, naming a running process",
         QByteArray::number(::getpid()) + "\ncore_tests\n" + host + "\n"},
    };
    for (const auto& [name, text] : leftovers) {
        SCOPED_TRACE(name);
        QDir(preferencesFolder()).removeRecursively();
        if (text)
            leaveLockFile(*text);
        const std::optional<struct stat> before = lockFileStat();

        {
            const auto lock = StartChecks::lockPreferencesFolder(0);
            EXPECT_TRUE(lock.held());
            EXPECT_FALSE(lock.otherCopyRunning());
            const std::optional<struct stat> locked = lockFileStat();
            ASSERT_TRUE(locked);
            if (before) {
                EXPECT_EQ(locked->st_ino, before->st_ino) << "the file was replaced";
            }
            EXPECT_EQ(locked->st_mode & 0777, 0600u);
            EXPECT_TRUE(lockFileText().startsWith(QByteArray::number(::getpid()) + '\n'))
                << lockFileText().constData();
        }
        // Let go, and left for the next start.
        const std::optional<struct stat> after = lockFileStat();
        ASSERT_TRUE(after);
        EXPECT_TRUE(StartChecks::lockPreferencesFolder(0).held());
        EXPECT_EQ(lockFileStat()->st_ino, after->st_ino);
    }
}

TEST_F(StartChecksTest, ALockHeldByAnotherProcessRefusesTheStartUntilThatProcessIsKilled) {
    startHolder();
    const QByteArray text = lockFileText();
    // Refused at once, and after trying again for a while.
    for (const int waitMs : {0, 300}) {
        const auto refused = StartChecks::lockPreferencesFolder(waitMs);
        EXPECT_TRUE(refused.otherCopyRunning()) << waitMs;
        EXPECT_FALSE(refused.held()) << waitMs;
    }
    EXPECT_EQ(lockFileText(), text) << "a refused start wrote to the file";

    // A copy of this program holds it just the same.
    killHolder();
    {
        const auto running = StartChecks::lockPreferencesFolder(0);
        ASSERT_TRUE(running.held());
        EXPECT_TRUE(StartChecks::lockPreferencesFolder(0).otherCopyRunning());
    }
    EXPECT_TRUE(StartChecks::lockPreferencesFolder(0).held());
}

// The copy an update relaunches starts while the one that installed it is still ending.
TEST_F(StartChecksTest, AStartWaitsForACopyThatLetsGoWithinTheWait) {
    startHolder();
    std::optional<StartChecks::PreferencesLock> waited;
    std::thread start([&waited] { waited = StartChecks::lockPreferencesFolder(testsupport::hangMs); });
    killHolder();
    start.join();
    EXPECT_TRUE(waited->held());
    EXPECT_FALSE(waited->otherCopyRunning());
}

// A browser, the updater or the relaunched copy outlives this one: none may keep its lock.
TEST_F(StartChecksTest, AProgramStartedWhileTheLockIsHeldDoesNotHoldItOnceThisCopyHasLetGo) {
    auto lock = StartChecks::lockPreferencesFolder(0);
    ASSERT_TRUE(lock.held());
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(child.waitForStarted(testsupport::hangMs));

    lock = StartChecks::PreferencesLock();
    EXPECT_TRUE(StartChecks::lockPreferencesFolder(0).held()) << "the child holds the lock";
    child.kill();
    child.waitForFinished(testsupport::hangMs);
}

// Such a name takes no lock, as a folder that cannot be written takes none: the program runs
// without one, and what the name stands for is left as it is.
TEST_F(StartChecksTest, ALinkOrAFolderAtTheLocksNameTakesNoLockAndIsLeftAsItIs) {
    const QString elsewhere = preferencesFolder() + QStringLiteral("-elsewhere");
    const QString target = elsewhere + QStringLiteral("/target");
    const auto targetText = [&target] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    const std::vector<std::pair<const char*, std::function<void()>>> names = {
        {"a link to a file",
         [&] {
             QFile file(target);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("kept");
             file.close();
             ASSERT_TRUE(QFile::link(target, StartChecks::lockFilePath()));
         }},
        {"a link to nothing", [&] { ASSERT_TRUE(QFile::link(target, StartChecks::lockFilePath())); }},
        {"a folder", [] { ASSERT_TRUE(QDir().mkpath(StartChecks::lockFilePath())); }},
    };
    for (const auto& [name, make] : names) {
        SCOPED_TRACE(name);
        QDir(preferencesFolder()).removeRecursively();
        QDir(elsewhere).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(preferencesFolder()));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        make();
        const QByteArray before = targetText();
        const mode_t kind = lockFileStat()->st_mode & S_IFMT;

        const auto lock = StartChecks::lockPreferencesFolder(0);
        EXPECT_FALSE(lock.held());
        EXPECT_FALSE(lock.otherCopyRunning());
        EXPECT_EQ(targetText(), before);
        EXPECT_EQ(lockFileStat()->st_mode & S_IFMT, kind);
    }
    QDir(elsewhere).removeRecursively();
}

} // namespace
