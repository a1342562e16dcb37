// The checks of the program's start: its hosts, and the lock on the preferences folder.
#include "startchecks.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QThread>

#include "config.h"
#include "files.h"

Q_DECLARE_LOGGING_CATEGORY(lcCore)

namespace {

constexpr std::chrono::milliseconds lockRetryInterval{100};
constexpr mode_t lockFileMode = 0600;

/// The lock file, made when missing: a regular file opened without following a link, and closed
/// on exec so that no program we start (a browser, the updater) holds our lock after we end. -1
/// when nothing at that name can carry a lock.
int openLockFile(const QByteArray& path) {
    // Nonblocking, so that a pipe at that name cannot hold the start up.
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, lockFileMode);
    if (fd < 0) {
        qCWarning(lcCore) << "could not open" << path << ::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        qCWarning(lcCore) << "not a regular file:" << path;
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Whose lock it is, for a person to read; nothing decides from it. An earlier version started
/// after this one has ended reads it as the lock of a process that has gone.
void writeHolder(int fd) {
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) +
                            '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    // A file left by an earlier version may be readable by others; ours is the user's alone.
    if (::fchmod(fd, lockFileMode) != 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, text.constData(), size_t(text.size()), 0) != text.size())
        qCWarning(lcCore) << "could not write who holds" << StartChecks::lockFilePath();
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

PreferencesLock::PreferencesLock(PreferencesLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_otherCopyRunning(other.m_otherCopyRunning) {}

PreferencesLock& PreferencesLock::operator=(PreferencesLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_otherCopyRunning = other.m_otherCopyRunning;
    }
    return *this;
}

// Closing the only descriptor of the lock file lets go of the lock; the file stays, so no other
// start ever has to decide whether a file it finds is a leftover.
PreferencesLock::~PreferencesLock() {
    if (m_fd >= 0)
        ::close(m_fd);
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
    const int fd = openLockFile(QFile::encodeName(lockFilePath()));
    // A folder that takes no lock file takes no preferences either: the program runs as it did.
    if (fd < 0)
        return result;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            result.m_fd = fd;
            writeHolder(fd);
            return result;
        }
        if (errno != EWOULDBLOCK) {
            qCWarning(lcCore) << "could not lock" << lockFilePath() << ::strerror(errno);
            break;
        }
        if (deadline.hasExpired()) {
            result.m_otherCopyRunning = true;
            break;
        }
        QThread::msleep(ulong(std::min<qint64>(lockRetryInterval.count(), deadline.remainingTime())));
    }
    ::close(fd);
    return result;
}

} // namespace StartChecks
