// The checks of the program's start: its hosts, and the lock on the preferences folder.
#include "startchecks.h"

#include <QDir>
#include <QLockFile>
#include <QLoggingCategory>

#include "config.h"
#include "files.h"

Q_DECLARE_LOGGING_CATEGORY(lcCore)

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
    if (preferencesFolder().isEmpty() || !QDir().mkpath(preferencesFolder())) {
        qCWarning(lcCore) << "no preferences folder to lock";
        return result;
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // A copy holds the lock for as long as it runs, so age never makes it stale; a lock whose
    // process has gone (a crash, a kill) is stale at once.
    lock->setStaleLockTime(0);
    if (lock->tryLock(waitMs)) {
        result.lock = std::move(lock);
        return result;
    }
    result.otherCopyRunning = lock->error() == QLockFile::LockFailedError;
    // A folder that takes no lock file takes no preferences either: the program runs as it did.
    if (!result.otherCopyRunning)
        qCWarning(lcCore) << "could not lock" << lockFilePath() << lock->error();
    return result;
}

} // namespace StartChecks
