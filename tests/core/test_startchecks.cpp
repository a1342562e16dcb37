// The preferences folder's privacy and its lock at start.
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "corefixture.h"
#include "preferences.h"
#include "startchecks.h"

namespace {

class StartChecksTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The usual umask of a desktop session: made with the default mode, a folder is 0755.
        previousUmask = ::umask(022);
    }
    void TearDown() override {
        ::umask(previousUmask);
        CoreTest::TearDown();
    }

    static unsigned folderMode() {
        struct stat info {};
        if (::stat(QFile::encodeName(preferencesFolder()).constData(), &info) != 0)
            return 0;
        return info.st_mode & 0777;
    }

    /// A lock file as a start cut off long ago left it.
    static void leaveLockFile(const QByteArray& text) {
        QDir().mkpath(preferencesFolder());
        QFile file(StartChecks::lockFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const timeval aMinuteAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(file.fileName()).constData(), aMinuteAgo), 0);
    }
    static QByteArray lockFileText() {
        QFile file(StartChecks::lockFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    mode_t previousUmask = 0;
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

TEST_F(StartChecksTest, ALockFileThatIsNoLockIsTakenOver) {
    const std::vector<std::pair<const char*, QByteArray>> texts = {
        {"empty", ""},
        {"text", "these are not the lines of a lock\n"},
        {"cut short in its number", "12"},
        {"cut short after its number", "4242\nvelbo"},
        {"no number", "velbo\nvelbo\nhost\n"},
        {"number zero", "0\nvelbo\nhost\n"},
        {"negative number", "-7\nvelbo\nhost\n"},
        {"number too large", "99999999999999999999999\nvelbo\nhost\n"},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        leaveLockFile(text);
        const auto taken = StartChecks::lockPreferencesFolder(0);
        EXPECT_FALSE(taken.otherCopyRunning);
        ASSERT_TRUE(taken.lock);
        EXPECT_TRUE(lockFileText().startsWith(QByteArray::number(::getpid()) + '\n'));
    }
}

TEST_F(StartChecksTest, ALockThatIsHeldOrReadsAsALiveOneStillRefusesTheStart) {
    // A running copy's lock.
    {
        const auto first = StartChecks::lockPreferencesFolder(0);
        ASSERT_TRUE(first.lock);
        const QByteArray held = lockFileText();
        const auto second = StartChecks::lockPreferencesFolder(0);
        EXPECT_TRUE(second.otherCopyRunning);
        EXPECT_FALSE(second.lock);
        EXPECT_EQ(lockFileText(), held);
    }

    // A file no lock can be read from, but which a process holds an advisory lock on: a copy in
    // the middle of writing its lock.
    leaveLockFile("");
    const int holder = ::open(QFile::encodeName(StartChecks::lockFilePath()).constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(StartChecks::lockPreferencesFolder(0).otherCopyRunning);
    EXPECT_EQ(lockFileText(), "");
    ::close(holder);

    // A lock that names a running process, left without an advisory lock: the lock's own check of
    // that process decides, and the process runs.
    const QByteArray live = QByteArray::number(::getpid()) + '\n' +
                            QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\n\n";
    leaveLockFile(live);
    EXPECT_TRUE(StartChecks::lockPreferencesFolder(0).otherCopyRunning);
    EXPECT_EQ(lockFileText(), live);
}

} // namespace
