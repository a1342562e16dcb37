#pragma once

#include <optional>
#include <utility>

#include <QString>

/// What the program makes sure of before it reads a preference or sends a request: that every host
/// it would talk to is safe for a password, and that no other copy uses the preferences folder.
namespace StartChecks {

inline constexpr const char* alreadyRunningMessage = "Velbo Desktop is already running.";
/// Said when no lock can be held on the lock file: %1 is its path, %2 the system's reason.
inline constexpr const char* cannotLockMessage =
    "Velbo Desktop does not start, since it cannot lock %1 (%2): remove that file, or start Velbo Desktop"
    " as the account that owns it.";

/// The refusal naming the first host variable set to an address that is neither https nor on this
/// computer; nothing when every host may be used.
std::optional<QString> hostRefusal();

/// An open file descriptor, closed when this goes; a move hands it over.
class Descriptor final {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

/// The preferences folder's lock: an advisory lock that the kernel holds for this process on the
/// lock file, for as long as this object lives, and lets go when the process ends however it ends.
/// The file itself stays where it is.
class PreferencesLock final {
public:
    /// This copy holds the lock.
    bool held() const { return m_file.valid(); }
    /// Another copy of the program holds the lock.
    bool otherCopyRunning() const { return m_otherCopyRunning; }
    /// Why this start must not run: another copy holds the lock, or no lock can be held on the
    /// lock file. Nothing when this copy holds it, or when there is no folder to lock.
    std::optional<QString> refusal() const;

private:
    friend PreferencesLock lockPreferencesFolder(int waitMs);

    /// Closing the only descriptor of the lock file lets go of the lock; the file stays, so no other
    /// start ever has to decide whether a file it finds is a leftover.
    Descriptor m_file;
    bool m_otherCopyRunning = false;
    /// Why no lock can be held, in the words of cannotLockMessage; empty when one can.
    QString m_cannotLock;
};

/// The lock file in the preferences folder.
QString lockFilePath();
/// Takes the preferences folder's lock, trying again for up to waitMs while another copy holds it
/// (the one an update relaunches us from may still be ending). A file this account may only read
/// is locked all the same. Neither held nor refused only when the preferences folder cannot be
/// made: then nothing can be saved, and the program runs without a lock.
PreferencesLock lockPreferencesFolder(int waitMs);

} // namespace StartChecks
