// The updater's state, the update check and the main window's entry points.
#include "softwareupdate.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include "app.h"
#include "config.h"
#include "downloadclient.h"
#include "files.h"
#include "threaddownloadupdate.h"
#include "windowmainbase.h"
#include "windowupdate.h"

// Defined once here; the install code declares the same category, so all of the updater's logging
// shares it.
Q_LOGGING_CATEGORY(lcUpdate, "velbo.update")

namespace {
// Appended to Config::secureServiceUrl() to form the address of the update-information file.
constexpr const char* versionFilePath = "/crm_scripts/velbodesktop/v1/softwareupdateV1forV1.txt";
constexpr const char* upgradePagePath = "/velbodesktop/upgrade";
// The update-information file is split at this marker into items, and getVersionOnline looks in
// each item for a "key=value" pair.
constexpr const char* itemMarker = "<newItem>";
// The check gives up when the host stays silent this long; the main thread waits meanwhile.
constexpr int versionFileTimeoutSeconds = 4;

struct Outcome {
    const char* title;
    const char* message;
};
constexpr Outcome downloadedOutcome{"Good news all round.",
                                    "There is new version and this update is free for you, cool huh?  Click "
                                    "the link to install the latest update"};
constexpr Outcome paidOutcome{
    "News Flash!", "Velbo Desktop has an awesome new upgrade, check out the link for more details."};
constexpr Outcome inProgressOutcome{
    "Update in progress.", "An update was found and is being downloaded.  Please check back in a minute."};
constexpr Outcome upToDateOutcome{"Happy Days.",
                                  "It's all good, You are up to date and world peace is around the corner."};
constexpr Outcome failedOutcome{
    "Update check failed.",
    "The update server could not be reached, so we could not tell whether a newer version is out. "
    "Please check your connection and try again later."};
constexpr Outcome notBundleOutcome{
    "This copy does not update itself.",
    "Velbo Desktop updates itself only when it runs from a Velbo bundle. Please install newer "
    "versions the same way as this copy."};
// The address goes after the message, so that a mistyped setting shows.
constexpr Outcome insecureOutcome{"Update address not secure.",
                                  "Updates are fetched only over HTTPS, and the update address is not: "};
constexpr const char* insecureAdvice = ". Please correct the VELBO_SECURE_SERVICE_URL setting.";
constexpr const char* launchInstallerLink = "Launch Installer";

// The link is replaced as well, so an outcome given without a link clears one left by an earlier
// check.
void setOutcome(const Outcome& outcome, const QString& link = {}) {
    SoftwareUpdate::Title = QString::fromUtf8(outcome.title);
    SoftwareUpdate::message = QString::fromUtf8(outcome.message);
    SoftwareUpdate::link = link;
}

/// The update-information file, or nothing when the host could not be reached or did not answer
/// with the file.
std::optional<QString> fetchVersionFile() {
    // Both limits use the same four-second bound, so neither a silent host nor a stalled transfer
    // holds the main thread much longer than that.
    DownloadClient client;
    client.setUrl(Config::secureServiceUrl() + QLatin1String(versionFilePath));
    client.setConnectTimeoutSeconds(versionFileTimeoutSeconds);
    client.setLowSpeedLimit(1, versionFileTimeoutSeconds);
    // A completed transfer with any status other than 200 also counts as no file, so an error
    // page's body is never parsed for versions.
    if (!client.perform() || client.httpStatus() != 200) {
        qCInfo(lcUpdate) << "update check failed:" << client.httpStatus() << client.errorText();
        return std::nullopt;
    }
    return QString::fromUtf8(client.outputData());
}

/// Whether the thread has work under way: running, or parked at a yield in the middle of it.
bool isBusy(const ThreadDownloadUpdate* thread) {
    // A null thread counts as idle.
    return thread && thread->state() != CoopThread::State::NotRunning;
}

/// Refuses the check, with the reason as its outcome.
bool refuseCheck(const Outcome& outcome, const QString& detail = {}) {
    // Clears the previous check's online version, so no stale version is shown beside the refusal;
    // returning false lets callers return this result directly.
    SoftwareUpdate::currentOnlineVersion.clear();
    SoftwareUpdate::lastCheckFailed = true;
    setOutcome(outcome);
    SoftwareUpdate::message += detail;
    return false;
}

bool updateCheck(bool mayStartDownload) {
    using namespace SoftwareUpdate;
    // Each check uses up the request that HelpSoftwareUpdate sets, whether the check succeeds or
    // is refused.
    DoUpdateCheckOnWinOpen = false;
    lastCheckFailed = false;
    // A copy that cannot install an update has no use for one: nothing is fetched or offered.
    if (!installedBundle())
        return refuseCheck(notBundleOutcome);
    const QString source = Config::secureServiceUrl();
    if (!Config::isSecureAddress(source))
        return refuseCheck(insecureOutcome, source + QLatin1String(insecureAdvice));

    const std::optional<QString> file = fetchVersionFile();
    // With no file, all three numbers are 0. getVersionOnline also gives 0 when a key is missing,
    // so the major <= 0 test below covers both cases.
    const UpdateVersion online{file ? getVersionOnline(QStringLiteral("majorversion"), *file) : 0,
                               file ? getVersionOnline(QStringLiteral("minorversion"), *file) : 0,
                               file ? getVersionOnline(QStringLiteral("bugversion"), *file) : 0};
    const UpdateVersion running = runningVersion();
    // No answer, or one without a version: that is not "up to date".
    if (online.major <= 0)
        return refuseCheck(failedOutcome);
    currentOnlineVersion = online.text();
    onlineVersion = online;
    // Compares field by field: running 1.1.3 against online 1.1.10 gives newer, because 3 < 10.
    const bool newer = running < online;

    // A downloaded archive is kept only when it is of the online version and that version is newer
    // than the running one; any other archive is removed.
    if (InstallerDownloaded()) {
        if (installerVersion == currentOnlineVersion && newer) {
            paidUpgrade = false;
            setOutcome(downloadedOutcome, QLatin1String(launchInstallerLink));
            return true;
        }
        DeleteInstaller();
    }

    // With no main-window thread, for example when no main window exists, the check only sets
    // runUpdateDownloader, and the caller starts a download later.
    ThreadDownloadUpdate* thread = downloadThread();
    if (newer && mayStartDownload) {
        if (thread) {
            if (!isBusy(thread))
                thread->run();
        } else {
            runUpdateDownloader = true;
        }
    }

    // A new major version is offered as a paid upgrade with a link to the upgrade page. A download
    // may still have been started just above.
    if (running.major < online.major) {
        paidUpgrade = true;
        setOutcome(paidOutcome, Config::secureServiceUrl() + QLatin1String(upgradePagePath));
        return true;
    }
    // The in-progress outcome needs a newer version and a download thread that is still busy.
    if (newer && isBusy(thread))
        setOutcome(inProgressOutcome);
    else
        setOutcome(upToDateOutcome);
    return false;
}
} // namespace

QString UpdateVersion::text() const {
    return QString::number(major) + QString::number(minor) + QString::number(bug);
}

namespace SoftwareUpdate {

UpdateVersion runningVersion() {
    return {App::majorVersion, App::minorVersion, App::bugVersion};
}

// The flag is ignored; this check may always start a download.
bool UpdateIsAvailable(bool /*flag*/) {
    return updateCheck(true);
}

// For example, the item "majorversion = 2;" splits into "majorversion " and " 2;", and the pattern
// takes 2. Items that do not contain the key, or do not have exactly one '=', are skipped.
qint64 getVersionOnline(const QString& key, const QString& text) {
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QStringList items = text.split(QLatin1String(itemMarker));
    for (const QString& item : items) {
        if (!item.contains(key, Qt::CaseInsensitive))
            continue;
        const QStringList parts = item.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        const QRegularExpressionMatch match = leadingNumber.match(parts[1]);
        // The first matching item decides: a value without a leading number gives 0 without
        // looking at later items.
        if (!match.hasMatch())
            return 0;
        bool ok = false;
        // When the digits overflow a qint64, ok is false and the result is 0.
        const qint64 value = match.captured(1).toLongLong(&ok);
        return ok ? value : 0;
    }
    return 0;
}

ThreadDownloadUpdate* downloadThread() {
    if (!App::exists() || !App::get().wm)
        return nullptr;
    return App::get().wm->findChild<ThreadDownloadUpdate*>(QStringLiteral("ThreadDownloadUpdate1"),
                                                           Qt::FindDirectChildrenOnly);
}

// The update window opens only when something is on offer and someone is signed in. If either is
// missing, the code falls through and starts any download the check asked for.
void delayedUpdateCheck(const QString& userEmail, ThreadDownloadUpdate* thread) {
    if (UpdateIsAvailable(false) && !userEmail.isEmpty()) {
        auto* window = new WindowUpdate;
        wu = window;
        window->show();
        return;
    }
    if (runUpdateDownloader) {
        // The flag is cleared before the download starts, so each request is used only once.
        runUpdateDownloader = false;
        if (thread && !isBusy(thread))
            thread->run();
    }
}

void TimerDelaySoftwareUpdate_Action(WindowMainBase& window) {
    delayedUpdateCheck(window.userEmail,
                       window.findChild<ThreadDownloadUpdate*>(QStringLiteral("ThreadDownloadUpdate1"),
                                                               Qt::FindDirectChildrenOnly));
}

bool HelpSoftwareUpdate() {
    // Set before the window is made; the next updateCheck clears it.
    DoUpdateCheckOnWinOpen = true;
    auto* window = new WindowUpdate;
    wu = window;
    window->show();
    return true;
}

bool UpdateClose() {
    // LaunchInstaller sets this while the script starts, so the quitting program does not run a
    // second check or offer.
    if (dontLaunchUpdater)
        return false;
    if (App::exists() && App::get().skipUpdateCheck)
        return false;
    // The program is quitting: what is downloaded so far is of no use, and nothing new starts.
    if (ThreadDownloadUpdate* thread = downloadThread())
        thread->abort();
    // updateCheck(false) never starts a download. True with no paid upgrade means a downloaded
    // archive of a newer version is waiting.
    if (updateCheck(false) && !paidUpgrade) {
        // With no message box installed, the answer counts as No.
        const bool yes =
            App::get().messageBox &&
            App::get().messageBox(
                QStringLiteral("There is a free update available, would you like to install now?"), true,
                true);
        if (yes) {
            // The scripts then skip relaunching the program after the update, since the user chose
            // to quit.
            openAfterUpdate = false;
            LaunchInstaller();
        }
    }
    return false;
}

void resetState() {
    currentOnlineVersion.clear();
    installerVersion.clear();
    downloadStatus.clear();
    Title.clear();
    message.clear();
    link.clear();
    paidUpgrade = false;
    openAfterUpdate = true;
    dontLaunchUpdater = false;
    DoUpdateCheckOnWinOpen = false;
    runUpdateDownloader = false;
    lastCheckFailed = false;
    wu = nullptr;
    onlineVersion = {};
}

QString productFolder() {
    return preferencesFolder();
}

// For example, it's becomes 'it'\''s': the quote closes, an escaped quote follows, and a new quote
// opens.
QString shellQuote(const QString& path) {
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace SoftwareUpdate
