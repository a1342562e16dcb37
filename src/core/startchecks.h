#pragma once

#include <memory>
#include <optional>

#include <QLockFile>
#include <QString>

/// What the program makes sure of before it reads a preference or sends a request: that every host
/// it would talk to is safe for a password, and that no other copy uses the preferences folder.
namespace StartChecks {

inline constexpr const char* alreadyRunningMessage = "Velbo Desktop is already running.";

/// The refusal naming the first host variable set to an address that is neither https nor on this
/// computer; nothing when every host may be used.
std::optional<QString> hostRefusal();

/// The preferences folder's lock, held by this copy until it ends.
struct PreferencesLock {
    /// Held while it lives; null when another copy holds the lock, or when none could be made.
    std::unique_ptr<QLockFile> lock;
    /// Another copy of the program holds the lock.
    bool otherCopyRunning = false;
};
/// The lock file in the preferences folder.
QString lockFilePath();
/// Takes the preferences folder's lock, waiting up to waitMs for a copy that is ending to let go.
PreferencesLock lockPreferencesFolder(int waitMs);

} // namespace StartChecks
