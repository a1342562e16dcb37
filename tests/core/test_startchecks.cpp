// The preferences folder's privacy and its lock at start.
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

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

/// A preferences folder reachable by the account a photographer's start runs as, and a copy of
/// the lock probe that account may run. When the tests run as root, who opens any file, that is
/// another account, so that a file can be one it cannot open.
class LockLeftovers {
public:
    LockLeftovers() {
        // Not under $TMPDIR, which could be anybody's: /tmp is root's, with the sticky bit.
        if (asRoot())
            place = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/velbo-lock-XXXXXX"));
        else
            place = std::make_unique<QTemporaryDir>();
        EXPECT_TRUE(place->isValid());
        EXPECT_EQ(::chmod(native(place->path()).constData(), 0711), 0);
        probe = copyIn(QStringLiteral(VELBO_LOCKPROBE), QStringLiteral("lockprobe"), 0755);
        shim = copyIn(QStringLiteral(VELBO_LOCKSHIM), QStringLiteral("lockshim.so"), 0644);
        config = place->filePath(QStringLiteral("config"));
        folder = config + QStringLiteral("/Velbo");
        lock = folder + QStringLiteral("/velbo.lock");
        for (const QString& path : {config, folder}) {
            EXPECT_TRUE(QDir().mkpath(path));
            EXPECT_EQ(::chmod(native(path).constData(), 0700), 0);
            own(path);
        }
    }

    static bool asRoot() { return ::geteuid() == 0; }
    static QByteArray native(const QString& path) { return QFile::encodeName(path); }

    /// The account's own file at path.
    static void ownFile(const QString& path, mode_t mode, const QByteArray& text) {
        writeFile(path, mode, text);
        own(path);
    }
    /// Gives what is at path to the account.
    static void own(const QString& path) {
        if (asRoot()) {
            EXPECT_EQ(::lchown(native(path).constData(), lockAccount, lockAccount), 0);
        }
    }
    /// A file at path of another account than the one that locks: root's, when that is nobody.
    static void theirFile(const QString& path, mode_t mode, const QByteArray& text) {
        writeFile(path, mode, text);
    }

    /// Starts a probe as the account, with the lock shim in the given mode when one is given, and
    /// answers the line it says.
    QString start(QProcess& running, const QString& shimMode = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("HOME"), config);
        // The system's reasons, as the expected sentences give them.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        if (!shimMode.isEmpty()) {
            environment.insert(QStringLiteral("VELBO_LOCKSHIM"), shimMode);
            environment.insert(QStringLiteral("LD_PRELOAD"), shim);
            // The shim carries no sanitizer of its own.
            const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                                   QStringLiteral("verify_asan_link_order=0"));
        }
        running.setProcessEnvironment(environment);
        if (asRoot())
            running.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(lockAccount) != 0 || ::setuid(lockAccount) != 0)
                    ::_exit(126);
            });
        running.start(probe, {});
        if (!running.waitForStarted(testsupport::hangMs))
            return QStringLiteral("(did not start)");
        while (!running.canReadLine() && running.waitForReadyRead(testsupport::hangMs)) {
        }
        return running.canReadLine() ? QString::fromLocal8Bit(running.readLine()).trimmed()
                                     : QStringLiteral("(said nothing: %1)")
                                           .arg(QString::fromLocal8Bit(running.readAllStandardError()));
    }
    /// Lets a probe that holds the lock go.
    static void end(QProcess& running) {
        running.closeWriteChannel();
        running.waitForFinished(testsupport::hangMs);
    }
    /// Two starts, one beside the other: the first holds the lock, and the second finds it held.
    void expectOneCopyRuns(const QString& shimMode = {}) const {
        QProcess first;
        ASSERT_EQ(start(first, shimMode).toStdString(), "held");
        QProcess second;
        EXPECT_EQ(start(second, shimMode).toStdString(), "running") << "two copies would run";
        end(second);
        end(first);
    }

    QString config;
    QString folder;
    QString lock;

private:
    static constexpr uid_t lockAccount = 65534; // nobody

    /// A copy of the build's file in the place, where the account can reach it.
    QString copyIn(const QString& source, const QString& name, mode_t mode) const {
        const QString copy = place->filePath(name);
        EXPECT_TRUE(QFile::copy(source, copy));
        EXPECT_EQ(::chmod(native(copy).constData(), mode), 0);
        return copy;
    }

    static void writeFile(const QString& path, mode_t mode, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
        file.close();
        ASSERT_EQ(::chmod(native(path).constData(), mode), 0);
    }

    std::unique_ptr<QTemporaryDir> place;
    QString probe;
    QString shim;
};

// A folder whose mode cannot be narrowed, as on a file system without modes, still takes the
// preferences, and so the lock.
TEST(LockFolderTest, AFolderWhoseModeCannotBeNarrowedIsLockedAllTheSame) {
    const LockLeftovers at;
    ASSERT_EQ(::chmod(LockLeftovers::native(at.folder).constData(), 0755), 0);
    at.expectOneCopyRuns(QStringLiteral("nochmod"));
}

/// What a start left at the lock's name, and what a start makes of it.
struct Leftover {
    const char* name;
    /// Leaves it; the file whose text and mode must stay as they are: the lock file, a link's
    /// target or another name of the same file.
    std::function<QString(const LockLeftovers&)> leave;
    /// The system's reason for refusing the start; empty when the lock is held.
    const char* reason;
    /// The file is another account's, which needs root to set up.
    bool needsRoot = false;
};

void PrintTo(const Leftover& leftover, std::ostream* out) {
    *out << leftover.name;
}

class LockLeftoverTest : public ::testing::TestWithParam<Leftover> {};

const Leftover leftovers[] = {
    {"own_0444",
     [](const LockLeftovers& at) {
         LockLeftovers::ownFile(at.lock, 0444, "4194305\nvelbo\nhost\n");
         return at.lock;
     },
     ""},
    {"another_accounts_0644_of_an_earlier_version",
     [](const LockLeftovers& at) {
         LockLeftovers::theirFile(at.lock, 0644, "4194305\nvelbo\nhost\n");
         return at.lock;
     },
     "", true},
    {"own_0000",
     [](const LockLeftovers& at) {
         LockLeftovers::ownFile(at.lock, 0000, "4194305\nvelbo\nhost\n");
         return at.lock;
     },
     "Permission denied"},
    {"another_accounts_0600",
     [](const LockLeftovers& at) {
         LockLeftovers::theirFile(at.lock, 0600, "");
         return at.lock;
     },
     "Permission denied", true},
    {"a_link_to_a_file",
     [](const LockLeftovers& at) {
         const QString target = at.config + QStringLiteral("/target");
         LockLeftovers::ownFile(target, 0600, "kept");
         EXPECT_TRUE(QFile::link(target, at.lock));
         LockLeftovers::own(at.lock);
         return target;
     },
     "Is a symbolic link"},
    {"a_link_to_nothing",
     [](const LockLeftovers& at) {
         EXPECT_TRUE(QFile::link(at.config + QStringLiteral("/nothing"), at.lock));
         LockLeftovers::own(at.lock);
         return at.lock;
     },
     "Is a symbolic link"},
    {"a_pipe",
     [](const LockLeftovers& at) {
         EXPECT_EQ(::mkfifo(LockLeftovers::native(at.lock).constData(), 0600), 0);
         LockLeftovers::own(at.lock);
         return at.lock;
     },
     "Is a pipe"},
    {"a_folder",
     [](const LockLeftovers& at) {
         EXPECT_TRUE(QDir().mkpath(at.lock));
         LockLeftovers::own(at.lock);
         return at.lock;
     },
     "Is a directory"},
    // As a restore from a backup made with hard links leaves it: the backup's text is not ours.
    {"a_hard_link",
     [](const LockLeftovers& at) {
         const QString backup = at.config + QStringLiteral("/velbo.lock.backup");
         LockLeftovers::ownFile(backup, 0644, "4194305\nvelbo\nhost\n");
         EXPECT_EQ(
             ::link(LockLeftovers::native(backup).constData(), LockLeftovers::native(at.lock).constData()),
             0);
         return backup;
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Leftovers, LockLeftoverTest, ::testing::ValuesIn(leftovers),
                         [](const auto& info) { return std::string(info.param.name); });

// A lock that can be read is used; where none can be held, the start refuses and says why. Either
// way the name is left as it was found.
TEST_P(LockLeftoverTest, IsLockedWhenItCanBeReadAndRefusesTheStartOtherwiseLeavingItAsItIs) {
    const Leftover& leftover = GetParam();
    if (leftover.needsRoot && !LockLeftovers::asRoot())
        GTEST_SKIP() << "another account's file needs root to set up";
    const LockLeftovers at;
    const QString kept = leftover.leave(at);
    const auto statOf = [](const QString& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(LockLeftovers::native(path).constData(), &info), 0) << path.toStdString();
        return info;
    };
    const auto textOf = [](const QString& path) {
        // A pipe would hold the read up.
        if (!QFileInfo(path).isFile())
            return QByteArray("(not a file)");
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unread)");
    };
    const struct stat lockBefore = statOf(at.lock);
    const struct stat keptBefore = statOf(kept);
    const QByteArray textBefore = textOf(kept);

    if (*leftover.reason) {
        QProcess start;
        EXPECT_EQ(at.start(start).toStdString(),
                  "refused " + QString::fromLatin1(StartChecks::cannotLockMessage)
                                   .arg(at.lock, QLatin1String(leftover.reason))
                                   .toStdString());
        LockLeftovers::end(start);
    } else {
        at.expectOneCopyRuns();
    }

    const struct stat lockAfter = statOf(at.lock);
    EXPECT_EQ(lockAfter.st_ino, lockBefore.st_ino) << "the name was replaced";
    EXPECT_EQ(lockAfter.st_mode, lockBefore.st_mode);
    EXPECT_EQ(lockAfter.st_uid, lockBefore.st_uid);
    EXPECT_EQ(statOf(kept).st_mode, keptBefore.st_mode);
    EXPECT_EQ(textOf(kept), textBefore);
}

} // namespace
