#pragma once

#include <compare>
#include <functional>
#include <optional>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "updatearchive.h"

class ThreadDownloadUpdate;
class WindowMainBase;
class WindowUpdate;

/// A version as (major, minor, bug-fix) numbers. Versions compare as number triples, so that 1.1.10
/// is newer than 1.1.3; the run-together text serves for display and for the archive's file name.
struct UpdateVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 bug = 0;

    /// The three numbers written one after the other: 1.1.3 gives "113".
    QString text() const;
    auto operator<=>(const UpdateVersion&) const = default;
};

/// The software updater: the check against the update-information file, the archive downloaded in
/// the background into the product folder, the installation by a detached replace-and-relaunch
/// script, and the offer at quit. Its state is shared with the update window and the main window,
/// and lives on the main thread (the download thread changes hands only at yield points).
namespace SoftwareUpdate {

// Shared state; every start of the program begins with these values.
inline QString currentOnlineVersion;
inline QString installerVersion;
inline QString downloadStatus; ///< "", "started" or "finished"
inline QString Title;
inline QString message;
inline QString link;
inline bool paidUpgrade = false;
inline bool openAfterUpdate = true;
inline bool dontLaunchUpdater = false;
inline bool DoUpdateCheckOnWinOpen = false;
inline bool runUpdateDownloader = false;
/// The last check could not tell what is on offer: it failed, or it refused to run (a copy that
/// is no bundle, an update address that is not secure).
inline bool lastCheckFailed = false;
/// The update window opened last; it clears itself when that window closes.
inline QPointer<WindowUpdate> wu;
/// The online version of the last check that read one.
inline UpdateVersion onlineVersion;

/// The program's own version.
UpdateVersion runningVersion();

/// The check: reads the update-information file, leaves the outcome in Title, message and link,
/// accepts or discards a downloaded archive, and starts the download of a newer version on the
/// main window's download thread. True when something is on offer: a downloaded archive of the
/// online version, or a new major version (a paid upgrade). The argument is not read.
bool UpdateIsAvailable(bool flag = false);
/// The value of key in the update-information file's text; 0 when no item gives it.
qint64 getVersionOnline(const QString& key, const QString& text);

/// Whether a usable archive lies in the product folder; sets installerVersion from its name.
bool InstallerDownloaded();
/// Removes the archive named by installerVersion and clears downloadStatus.
void DeleteInstaller();
/// Whether a file name is an archive's: "VBOupdate_", digits, ".zip", in any letter case. Gives the
/// digits, the archive's version, through version. Finding, installing and deleting an archive all
/// go by this one rule.
bool isArchiveName(const QString& name, QString* version = nullptr);
/// The archive of the version in the product folder, the first by name when several spellings of
/// its name are there; "" when there is none.
QString archiveOf(const QString& version);

/// Installs the downloaded archive and quits the program, for the script to replace and relaunch
/// it; shows a message and keeps the archive when it cannot.
void LaunchInstaller();
/// Unpacks the archive into a fresh staging folder in destination; true when it held the bundle.
bool UnzipInstaller(const QString& archive, const QString& destination);
/// Writes the replace-and-relaunch scripts; answers the one to start (the launcher when the
/// applications folder needs an administrator), or "" when there is nothing to install. The
/// archive is what the administrator's step installs: it moves into the staging folder, where the
/// launcher names it with its SHA-256.
QString createOSXUpdateScript(const QString& archive);
/// The text that runs as root for an installation into a folder the user cannot write, given
/// the archive, its SHA-256 and the bundle as $1, $2 and $3. It copies no archive larger than
/// archiveLimit bytes (tests lower it).
QString elevatedInstallText(qint64 archiveLimit = updatearchive::maxArchiveBytes);
/// The quit-time offer, for the main window's close event: offers a downloaded free update and
/// installs it on Yes. Always false: the window closes either way. Never starts a download, and
/// stops one that is under way.
bool UpdateClose();

// Entry points of the main window.
/// The delayed update check (the main window's one-shot timer): checks, opens the update window
/// when something is on offer and someone is signed in, else starts a download that is due.
void TimerDelaySoftwareUpdate_Action(WindowMainBase& window);
/// Help > Software Update: opens a new update window that runs a fresh check as it opens.
bool HelpSoftwareUpdate();

/// The main window's download thread (its child ThreadDownloadUpdate1), or null when there is no
/// main window or it holds none.
ThreadDownloadUpdate* downloadThread();

/// The delayed check's steps for a given signed-in address and download thread.
void delayedUpdateCheck(const QString& userEmail, ThreadDownloadUpdate* thread);

// Places.
/// The product folder, where the archive, the staging folder and the scripts go.
QString productFolder();
/// The marker file that a bundle holds at its top.
inline constexpr const char* bundleMarkerName = ".velbo-bundle";
/// The name of the bundle folder inside the update archive.
inline constexpr const char* archiveBundleName = "Velbo";
/// The executable's place inside a bundle.
inline constexpr const char* bundleExecutable = "usr/bin/velbo";
/// The installed bundle that holds the running program, or nothing when the program does not run
/// from one (a build tree, a distribution's package).
std::optional<QString> installedBundle();
/// A path as one shell word: single-quoted, a quote written as '\''.
QString shellQuote(const QString& path);

/// What the program needs of the system to install; tests replace these.
struct InstallHooks {
    /// Starts the script detached with its arguments; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    /// Quits the program with exit code 0.
    std::function<void()> quit;
    /// The running program's executable; empty for the real one.
    QString executablePath;
    /// Overrides the writability test of the applications folder when set (a test run as root
    /// cannot be refused a folder).
    std::function<bool(const QString& folder)> folderWritable;
};
InstallHooks& installHooks();

/// "--version" and "--self-update": the program's version, or a check that downloads and installs
/// a newer version without a window. Nothing when the arguments ask for neither; otherwise the
/// exit code (0 also when an installation is under way: the program is to end now).
std::optional<int> commandLine(const QStringList& arguments);

/// Back to the values of a fresh start, for tests.
void resetState();

} // namespace SoftwareUpdate
