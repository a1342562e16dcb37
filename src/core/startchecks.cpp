// The checks of the program's start: its hosts, and the lock on the preferences folder.
#include "startchecks.h"

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QThread>

#include "config.h"
#include "files.h"

Q_DECLARE_LOGGING_CATEGORY(lcCore)

namespace {

// A copy that is making its lock file holds the file's advisory lock within moments; a file this
// old without one was never finished.
constexpr std::chrono::seconds unfinishedLockAge{2};
constexpr std::chrono::milliseconds lockRetryInterval{100};
// What is read of a lock file: its first lines are all that say whose it is.
constexpr qsizetype lockReadLimit = 64 * 1024;

/// Whether the text is a lock as the lock file's own reader takes it: a process number above 0 on
/// a line of its own, then the program's and the computer's names, each line ended.
bool readsAsLock(const QByteArray& text) {
    const QByteArrayList lines = text.split('\n');
    // A text of three ended lines splits into at least four parts.
    if (lines.size() < 4)
        return false;
    const QByteArray& pid = lines.front();
    if (pid.isEmpty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    bool ok = false;
    return pid.toLongLong(&ok) > 0 && ok;
}

/// Removes the lock file when it holds no lock: a regular file that no process holds an advisory
/// lock on, old enough to have been finished, whose text is not a lock. Such a file is what a
/// start cut off between making the file and writing it leaves, and the lock's own check of the
/// process it names cannot read it. True when it was removed.
bool removeLockHoldingNothing(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    // Holding the advisory lock keeps every other starting copy from removing or taking this file
    // meanwhile; the file at the path must still be this one.
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::lstat(native.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino)
        return false;
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    if (std::chrono::abs(now - std::chrono::seconds{opened.st_mtim.tv_sec}) < unfinishedLockAge)
        return false;
    QByteArray text(lockReadLimit, Qt::Uninitialized);
    const ssize_t read = ::read(fd, text.data(), size_t(text.size()));
    if (read < 0)
        return false;
    text.truncate(read);
    if (readsAsLock(text) || ::unlink(native.constData()) != 0)
        return false;
    qCWarning(lcCore) << "removed a lock file that held no lock:" << path;
    return true;
}

} // namespace

namespace StartChecks {

std::optional<QString> hostRefusal() {
    const QString variable = Config::insecureHostVariable();
    if (variable.isEmpty())
        return std::nullopt;
    return QStringLiteral("Velbo Desktop talks to Velbo only over https."
                          " Please set %1 to an https address, or to one on this computer.")
        .arg(variable);
}

QString lockFilePath() {
    return preferencesFolder() + QStringLiteral("/velbo.lock");
}

PreferencesLock lockPreferencesFolder(int waitMs) {
    PreferencesLock result;
    if (makePrivateFolder(preferencesFolder()) == FolderPrivacy::Failed) {
        qCWarning(lcCore) << "no preferences folder to lock";
        return result;
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // A copy holds the lock for as long as it runs, so age never makes it stale; a lock whose
    // process has gone (a crash, a kill) is stale at once.
    lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (lock->tryLock(0)) {
            result.lock = std::move(lock);
            return result;
        }
        if (lock->error() != QLockFile::LockFailedError)
            break;
        if (removeLockHoldingNothing(lockFilePath()))
            continue;
        if (deadline.hasExpired())
            break;
        QThread::msleep(ulong(std::min<qint64>(lockRetryInterval.count(), deadline.remainingTime())));
    }
    result.otherCopyRunning = lock->error() == QLockFile::LockFailedError;
    // A folder that takes no lock file takes no preferences either: the program runs as it did.
    if (!result.otherCopyRunning)
        qCWarning(lcCore) << "could not lock" << lockFilePath() << lock->error();
    return result;
}

} // namespace StartChecks
