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

/// The lock file as opened, or why nothing at its name can carry a lock.
struct LockFile {
    StartChecks::Descriptor descriptor;
    bool writable = false;
    QString whyNot;
};

/// The system's reason for something at the lock's name that is not a plain file.
QString kindReason(mode_t mode) {
    if (S_ISDIR(mode))
        return QString::fromLocal8Bit(::strerror(EISDIR));
    if (S_ISFIFO(mode))
        return QStringLiteral("Is a pipe");
    return QStringLiteral("Is not a regular file");
}

/// The lock file, made when missing: a regular file opened without following a link, and closed
/// on exec so that no program we start (a browser, the updater) holds our lock after we end.
LockFile openLockFile(const QByteArray& path) {
    // Nonblocking, so that a pipe at that name cannot hold the start up.
    constexpr int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, lockFileMode);
    LockFile file;
    file.writable = fd >= 0;
    int error = errno;
    // flock() needs no write access: a file this account may only read carries the lock as well.
    if (fd < 0 && error != ELOOP) {
        fd = ::open(path.constData(), O_RDONLY | flags);
        // A file that is not there could not be made: that is the reason to give.
        if (fd < 0 && errno != ENOENT)
            error = errno;
    }
    file.descriptor = StartChecks::Descriptor(fd);
    if (!file.descriptor.valid()) {
        // With O_NOFOLLOW, ELOOP means the name itself is a link; its own text would mislead.
        file.whyNot =
            error == ELOOP ? QStringLiteral("Is a symbolic link") : QString::fromLocal8Bit(::strerror(error));
        return file;
    }
    struct stat info {};
    if (::fstat(file.descriptor.get(), &info) != 0)
        file.whyNot = QString::fromLocal8Bit(::strerror(errno));
    else if (!S_ISREG(info.st_mode))
        file.whyNot = kindReason(info.st_mode);
    if (!file.whyNot.isEmpty())
        file.descriptor = {};
    return file;
}

/// Whose lock it is, for a person to read; nothing decides from it. Written only into a file of
/// one name: another name of it may be a backup, whose text is not ours to cut.
void writeHolder(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_nlink != 1)
        return;
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) +
                            '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    // A file left by an earlier version may be readable by others; ours is the user's alone.
    if (info.st_uid == ::geteuid() && (info.st_mode & 0777) != lockFileMode &&
        ::fchmod(fd, lockFileMode) != 0)
        qCWarning(lcCore) << "could not narrow" << StartChecks::lockFilePath();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), size_t(text.size()), 0) != text.size())
        qCWarning(lcCore) << "could not write who holds" << StartChecks::lockFilePath();
}

QString cannotLock(const QString& path, const QString& reason) {
    return QString::fromLatin1(StartChecks::cannotLockMessage).arg(path, reason);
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

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QString lockFilePath() {
    return preferencesFolder() + QStringLiteral("/velbo.lock");
}

std::optional<QString> PreferencesLock::refusal() const {
    if (m_otherCopyRunning)
        return QString::fromLatin1(alreadyRunningMessage);
    if (!m_cannotLock.isEmpty())
        return m_cannotLock;
    return std::nullopt;
}

PreferencesLock lockPreferencesFolder(int waitMs) {
    PreferencesLock result;
    // Nothing can be saved without the folder, so there is nothing for two copies to overwrite. One
    // that is there but could not be narrowed still takes the preferences, and so the lock.
    const QString folder = preferencesFolder();
    if (makePrivateFolder(folder) == FolderPrivacy::Failed && !QFileInfo(folder).isDir()) {
        qCWarning(lcCore) << "no preferences folder to lock";
        return result;
    }
    const QString path = lockFilePath();
    LockFile file = openLockFile(QFile::encodeName(path));
    if (!file.descriptor.valid()) {
        result.m_cannotLock = cannotLock(path, file.whyNot);
        return result;
    }
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(file.descriptor.get(), LOCK_EX | LOCK_NB) == 0) {
            if (file.writable)
                writeHolder(file.descriptor.get());
            result.m_file = std::move(file.descriptor);
            return result;
        }
        if (errno != EWOULDBLOCK) {
            result.m_cannotLock = cannotLock(path, QString::fromLocal8Bit(::strerror(errno)));
            break;
        }
        if (deadline.hasExpired()) {
            result.m_otherCopyRunning = true;
            break;
        }
        QThread::msleep(ulong(std::min<qint64>(lockRetryInterval.count(), deadline.remainingTime())));
    }
    return result;
}

} // namespace StartChecks
