#pragma once

#include <optional>

#include <QString>

/// What the program makes sure of before it reads a preference or sends a request: that every host
/// it would talk to is safe for a password, and that no other copy uses the preferences folder.
namespace StartChecks {

inline constexpr const char* alreadyRunningMessage = "Velbo Desktop is already running.";

/// The refusal naming the first host variable set to an address that is neither https nor on this
/// computer; nothing when every host may be used.
std::optional<QString> hostRefusal();

/// The preferences folder's lock: an advisory lock that the kernel holds for this process on the
/// lock file, for as long as this object lives, and lets go when the process ends however it ends.
/// The file itself stays where it is.
class PreferencesLock final {
public:
    PreferencesLock() = default;
    PreferencesLock(PreferencesLock&& other) noexcept;
    PreferencesLock& operator=(PreferencesLock&& other) noexcept;
    PreferencesLock(const PreferencesLock&) = delete;
    PreferencesLock& operator=(const PreferencesLock&) = delete;
    ~PreferencesLock();

    /// This copy holds the lock.
    bool held() const { return m_fd >= 0; }
    /// Another copy of the program holds the lock.
    bool otherCopyRunning() const { return m_otherCopyRunning; }

private:
    friend PreferencesLock lockPreferencesFolder(int waitMs);

    int m_fd = -1;
    bool m_otherCopyRunning = false;
};

/// The lock file in the preferences folder.
QString lockFilePath();
/// Takes the preferences folder's lock, trying again for up to waitMs while another copy holds it
/// (the one an update relaunches us from may still be ending). Neither held nor refused when the
/// folder takes no lock: then the program runs without one.
PreferencesLock lockPreferencesFolder(int waitMs);

} // namespace StartChecks
