// Installing a downloaded update: unpacking, the replace-and-relaunch scripts, and the start of
// the detached script before the program quits.
#include <sys/stat.h>

#include <algorithm>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryFile>

#include "app.h"
#include "softwareupdate.h"
#include "updatearchive.h"
#include "windowupdate.h"

Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

namespace {
constexpr const char* stagingFolderName = "update-staging";
constexpr const char* updateScriptName = "updateScript.sh";
// The archive's copy that the administrator's step installs from.
constexpr const char* stagedArchiveName = "update.zip";
constexpr const char* launcherName = "launcher.sh";
// The writability probe's own file, made anew under a name of its own.
constexpr const char* probeTemplate = ".velbo-probe-XXXXXX";
// Beside the bundle while the new one moves in, so that a failed move can put it back.
constexpr const char* asideSuffix = ".velbo-old";
constexpr QFileDevice::Permissions scriptPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::ExeOther;

constexpr const char* installFailedMessage = "The update could not be installed. Please try again later.";
constexpr const char* notBundleMessage =
    "This copy of Velbo Desktop was not installed as a Velbo bundle, so it cannot update itself. "
    "Please install the new version from a bundle made from it.";
constexpr const char* unsafeFolderMessage =
    "The update cannot be installed: you cannot write to %1, and an account other than the "
    "administrator's can change it or a folder above it. Please move Velbo Desktop to a folder of "
    "your own, or to one that only the administrator can change, and try again.";
constexpr const char* sharedFolderMessage =
    "The update cannot be installed: other accounts can write to %1. Please move Velbo Desktop to a "
    "folder of your own, or to one that only the administrator can change, and try again.";

void showMessage(const QString& text) {
    App::get().MsgBoxVelbo(text, false, true);
}

QString runningExecutable() {
    const QString& forced = SoftwareUpdate::installHooks().executablePath;
    return forced.isEmpty() ? QCoreApplication::applicationFilePath() : forced;
}

QString stagingFolder(const QString& destination) {
    return QDir(destination).filePath(QLatin1String(stagingFolderName));
}

QString unpackedBundle() {
    return QDir(stagingFolder(SoftwareUpdate::productFolder()))
        .filePath(QLatin1String(SoftwareUpdate::archiveBundleName));
}

/// A real folder (no link) with the marker and the executable as plain files.
bool isBundle(const QString& folder) {
    using updatearchive::kindOf;
    const QDir bundle(folder);
    return kindOf(folder) == S_IFDIR &&
           kindOf(bundle.filePath(QLatin1String(SoftwareUpdate::bundleMarkerName))) == S_IFREG &&
           kindOf(bundle.filePath(QLatin1String(SoftwareUpdate::bundleExecutable))) == S_IFREG;
}

/// Whether a file can be made in the folder. The probe is a new file, made exclusively, that goes
/// again at once: no name that someone else put there is ever opened.
bool folderIsWritable(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QLatin1String(probeTemplate)));
    return probe.open();
}

/// Whether only root can change the folder or the way to it: every folder from / down to it is a
/// real folder (no link), belongs to root and cannot be written by group or others, unless it has
/// the sticky bit (there, nobody else can rename or remove what root has in it).
bool onlyRootCanChange(const QString& folder) {
    QStringList steps{QStringLiteral("/")};
    QString path;
    for (const QString& name :
         QDir::cleanPath(QDir(folder).absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + name;
        steps << path;
    }
    return std::all_of(steps.begin(), steps.end(), [](const QString& step) {
        struct stat item {};
        return ::lstat(QFile::encodeName(step).constData(), &item) == 0 && S_ISDIR(item.st_mode) &&
               item.st_uid == 0 && ((item.st_mode & S_ISVTX) || !(item.st_mode & (S_IWGRP | S_IWOTH)));
    });
}

/// Whether the folder has the sticky bit and accounts other than its owner may make items in it.
/// The sticky bit guards the bundle only while it stands: the swap moves it aside, and in that
/// instant another account can take its name.
bool isSharedStickyFolder(const QString& folder) {
    struct stat item {};
    return ::stat(QFile::encodeName(folder).constData(), &item) == 0 && (item.st_mode & S_ISVTX) &&
           (item.st_mode & (S_IWGRP | S_IWOTH));
}

/// How the bundle can be replaced.
enum class Route {
    User,          ///< by the update script, run as the user, who can write the applications folder
    Administrator, ///< through pkexec: only root can change the applications folder and the way to it
    Refused,       ///< not at all: whoever else can change the way to the bundle needs no administrator,
                   ///< and could redirect what root replaces
    Shared,        ///< not at all: others can write the applications folder, so they could take the
                   ///< bundle's name while the swap has it aside
};

Route installRoute(const QString& bundle) {
    const QString applications = QFileInfo(bundle).absolutePath();
    if (isSharedStickyFolder(applications))
        return Route::Shared;
    const auto& forced = SoftwareUpdate::installHooks().folderWritable;
    if (forced ? forced(applications) : folderIsWritable(applications))
        return Route::User;
    return onlyRootCanChange(applications) ? Route::Administrator : Route::Refused;
}

/// Why the update cannot replace the bundle, or nothing when it can.
std::optional<QString> refusal(Route route, const QString& bundle) {
    const QString applications = QFileInfo(bundle).absolutePath();
    switch (route) {
    case Route::Shared:
        return QString::fromLatin1(sharedFolderMessage).arg(applications);
    case Route::Refused:
        return QString::fromLatin1(unsafeFolderMessage).arg(applications);
    case Route::User:
    case Route::Administrator:
        break;
    }
    return std::nullopt;
}

bool writeScript(const QString& path, const QStringList& lines) {
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + '\n';
    const bool written = file.write(text) == text.size();
    file.close();
    return written && file.error() == QFileDevice::NoError && file.setPermissions(scriptPermissions);
}

// The program's id comes in as the script's first argument: the script waits (bounded, in case
// nobody reaps the ended program) until the program is gone before it touches the bundle.
QString waitForProgramLine() {
    return QStringLiteral("for i in $(seq 600); do kill -0 \"$1\" 2>/dev/null || break; sleep 0.1; done;");
}

QString relaunchLine(const QString& bundle) {
    return QStringLiteral("nohup ") +
           SoftwareUpdate::shellQuote(
               QDir(bundle).filePath(QLatin1String(SoftwareUpdate::bundleExecutable))) +
           QStringLiteral(" >/dev/null 2>&1 &");
}

/// The update script, run as the user when the applications folder is theirs: the old bundle
/// moves aside, the new one moves into its place (the old one comes back when that fails), then
/// the old one goes and the new one starts.
QStringList updateScriptLines(const QString& bundle, const QString& unpacked) {
    using SoftwareUpdate::shellQuote;
    const QString aside = shellQuote(bundle + QLatin1String(asideSuffix));
    const QString quotedBundle = shellQuote(bundle);
    QStringList lines{QStringLiteral("#!/bin/bash"), waitForProgramLine(), QStringLiteral("sleep 4;")};
    // Only a bundle is replaced; -T keeps a move from landing inside a folder of the same name.
    lines << QStringLiteral("[ -d ") + quotedBundle + QStringLiteral(" ] && [ ! -L ") + quotedBundle +
                 QStringLiteral(" ] && [ -f ") +
                 shellQuote(QDir(bundle).filePath(QLatin1String(SoftwareUpdate::bundleMarkerName))) +
                 QStringLiteral(" ] || exit 1; rm -rf ") + aside + QStringLiteral("; mv -T ") + quotedBundle +
                 QLatin1Char(' ') + aside + QStringLiteral(" || exit 1;")
          << QStringLiteral("sleep 1;")
          << QStringLiteral("if ! mv -T ") + shellQuote(unpacked) + QLatin1Char(' ') + quotedBundle +
                 QStringLiteral("; then mv -T ") + aside + QLatin1Char(' ') + quotedBundle +
                 QStringLiteral("; exit 1; fi;")
          << QStringLiteral("rm -rf ") + aside + QLatin1Char(';');
    if (SoftwareUpdate::openAfterUpdate)
        lines << relaunchLine(bundle);
    return lines;
}

/// The launcher for a folder the user cannot write: after the program has ended it asks for an
/// administrator, then relaunches as the user. What runs as root is fixed when pkexec is called:
/// the script's text and the archive's hash are arguments, and the root step works only on its own
/// copy of the archive.
QStringList launcherLines(const QString& bundle, const QString& archive, const QByteArray& sha256) {
    using SoftwareUpdate::shellQuote;
    QStringList lines{QStringLiteral("#!/bin/bash"), waitForProgramLine(), QStringLiteral("sleep 2;"),
                      QStringLiteral("pkexec /bin/bash -c ") +
                          shellQuote(SoftwareUpdate::elevatedInstallText()) +
                          QStringLiteral(" velbo-update ") + shellQuote(archive) + QLatin1Char(' ') +
                          QString::fromLatin1(sha256) + QLatin1Char(' ') + shellQuote(bundle) +
                          QStringLiteral(" || exit 1;")};
    if (SoftwareUpdate::openAfterUpdate)
        lines << relaunchLine(bundle);
    return lines;
}

QByteArray sha256Of(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

void pumpEventsFor(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents,
                                        int(std::max<qint64>(1, deadline.remainingTime())));
}
} // namespace

namespace SoftwareUpdate {

InstallHooks& installHooks() {
    static InstallHooks hooks{[](const QString& program, const QStringList& arguments) {
                                  return QProcess::startDetached(program, arguments);
                              },
                              [] {
                                  QApplication::closeAllWindows();
                                  QCoreApplication::exit(0);
                              },
                              {},
                              {}};
    return hooks;
}

std::optional<QString> installedBundle() {
    const QFileInfo executable(runningExecutable());
    QDir bin = executable.absoluteDir();
    if (bin.dirName() != QLatin1String("bin"))
        return std::nullopt;
    QDir bundle = bin;
    if (!bundle.cdUp() || bundle.dirName() != QLatin1String("usr") || !bundle.cdUp())
        return std::nullopt;
    if (!isBundle(bundle.absolutePath()))
        return std::nullopt;
    return bundle.absolutePath();
}

bool UnzipInstaller(const QString& archive, const QString& destination) {
    if (archive.isEmpty() || !QFileInfo(archive).isFile())
        return false;
    if (destination.isEmpty() || !QFileInfo(destination).isDir())
        return false;
    QDir staging(stagingFolder(destination));
    staging.removeRecursively();
    // Looked at before anything is unpacked: an archive that holds a link is never unpacked.
    if (!updatearchive::holdsBundle(archive)) {
        qCInfo(lcUpdate) << "the update archive is not a zip of the bundle alone";
        return false;
    }
    if (!QDir().mkpath(staging.path()))
        return false;
    const auto unzip = updatearchive::runTool(
        QStringLiteral("unzip"),
        {QStringLiteral("-o"), QStringLiteral("-q"), archive, QStringLiteral("-d"), staging.path()},
        updatearchive::unzipTimeoutMs);
    const QString unpacked = staging.filePath(QLatin1String(archiveBundleName));
    if (!unzip.finished || !updatearchive::holdsOnlyFilesAndFolders(staging.path()) || !isBundle(unpacked)) {
        qCInfo(lcUpdate) << "the update archive did not unpack into a bundle";
        staging.removeRecursively();
        return false;
    }
    QFile executable(QDir(unpacked).filePath(QLatin1String(bundleExecutable)));
    return executable.setPermissions(executable.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QString elevatedInstallText(qint64 archiveLimit) {
    const QString bundleName = QLatin1String(archiveBundleName);
    const QString marker = QLatin1String(bundleMarkerName);
    const QString limit = QString::number(archiveLimit);
    const QStringList steps{
        QStringLiteral("PATH=/usr/sbin:/usr/bin:/sbin:/bin; umask 022; set -o pipefail;"),
        // The target: a bundle, named by a plain absolute path, whose folder and every folder
        // above it only root can change. Above the bundle's folder a root's folder with the sticky
        // bit will do (others cannot rename root's items there); the bundle's own folder must be
        // closed to others even so, since the bundle's name is free while it is moved aside.
        // Checked from / down, so that no folder can be swapped once it has passed. Nothing has
        // changed yet when a check fails.
        QStringLiteral("t=$3; case $t in /?*) ;; *) exit 1;; esac;"),
        QStringLiteral("case $t in */|*//*|*/./*|*/../*|*/.|*/..) exit 1;; esac;"),
        QStringLiteral("[ -d \"$t\" ] && [ ! -L \"$t\" ] && [ -f \"$t/") + marker +
            QStringLiteral("\" ] && [ ! -L \"$t/") + marker + QStringLiteral("\" ] || exit 1;"),
        QStringLiteral("only_root() { [ -d \"$1\" ] && [ ! -L \"$1\" ] && "
                       "[ \"$(stat -c %u -- \"$1\")\" = 0 ] && m=$((8#$(stat -c %a -- \"$1\"))) && "
                       "{ [ $((m & 8#1000)) -ne 0 ] || [ $((m & 8#22)) -eq 0 ]; }; };"),
        QStringLiteral("p=${t%/*}; d=; r=${p#/}; only_root / || exit 1;"),
        QStringLiteral("while [ -n \"$r\" ]; do d=$d/${r%%/*}; case $r in */*) r=${r#*/};; *) r=;; esac; "
                       "only_root \"$d\" || exit 1; done;"),
        // The loop has checked the bundle's own folder last; the sticky bit does not excuse it.
        QStringLiteral("[ $((8#$(stat -c %a -- \"${p:-/}\") & 8#22)) -eq 0 ] || exit 1;"),
        // The archive: a plain file, not a link, of bounded size; nofollow and nonblock keep a
        // link or a pipe put there after the check from being read.
        QStringLiteral("[ -f \"$1\" ] && [ ! -L \"$1\" ] || exit 1;"),
        // A folder of root's beside the bundle: the user can change nothing in it, and the new
        // bundle moves from it into place without a copy.
        QStringLiteral("work=$(mktemp -d \"$p/.velbo-update.XXXXXX\") || exit 1;"),
        QStringLiteral("trap 'rm -rf -- \"$work\"' EXIT;"),
        // One byte over the limit at most is copied, enough to tell an archive that is too big.
        QStringLiteral("dd if=\"$1\" of=\"$work/update.zip\" iflag=nofollow,nonblock,count_bytes count=") +
            QString::number(archiveLimit + 1) + QStringLiteral(" bs=1M status=none || exit 1;"),
        QStringLiteral("[ \"$(stat -c %s -- \"$work/update.zip\")\" -le ") + limit +
            QStringLiteral(" ] || exit 1;"),
        QStringLiteral("[ \"$(sha256sum <\"$work/update.zip\")\" = \"$2  -\" ] || exit 1;"),
        // Nothing but files and folders, looked at before unpacking and again after it. Each line
        // of the listing starts with its entry's kind; the shell matches the whole listing itself,
        // since a reader in a pipeline that stops at the first bad line can fail the pipeline and
        // with it the check.
        QStringLiteral("kinds=$(unzip -Z -s \"$work/update.zip\" '*') || exit 1;"),
        QStringLiteral("nl=$'\\n'; case $nl$kinds in *\"$nl\"[!-d]*) exit 1;; esac;"),
        QStringLiteral("unzip -o -q \"$work/update.zip\" -d \"$work/unpacked\" </dev/null || exit 1;"),
        QStringLiteral("new=\"$work/unpacked/") + bundleName + QStringLiteral("\";"),
        QStringLiteral("[ -d \"$new\" ] && [ ! -L \"$new\" ] || exit 1;"),
        QStringLiteral("[ -z \"$(find \"$work/unpacked\" ! -type f ! -type d -print -quit)\" ] || exit 1;"),
        QStringLiteral("[ -f \"$new/") + marker + QStringLiteral("\" ] && [ -f \"$new/") +
            QLatin1String(bundleExecutable) + QStringLiteral("\" ] || exit 1;"),
        // The bundle is root's and only root may change it: other accounts run it.
        QStringLiteral("chown -R 0:0 \"$new\" && chmod -R u+rwX,go+rX,go-w \"$new\" || exit 1;"),
        // The old bundle goes into root's folder and goes with it; when the new one cannot move in,
        // the old one comes back, or stays there when even that fails.
        QStringLiteral("mv -T -- \"$t\" \"$work/old\" || exit 1;"),
        QStringLiteral("if ! mv -T -- \"$new\" \"$t\"; then mv -T -- \"$work/old\" \"$t\" || trap - EXIT; "
                       "exit 1; fi;"),
    };
    return steps.join(QLatin1Char(' '));
}

QString createOSXUpdateScript(const QString& archive) {
    const std::optional<QString> bundle = installedBundle();
    const QString unpacked = unpackedBundle();
    if (!bundle || !isBundle(unpacked))
        return {};
    const Route route = installRoute(*bundle);
    if (refusal(route, *bundle))
        return {};
    const QDir product(productFolder());
    const QString updateScript = product.filePath(QLatin1String(updateScriptName));
    const QString launcher = product.filePath(QLatin1String(launcherName));
    if (route == Route::User)
        return writeScript(updateScript, updateScriptLines(*bundle, unpacked)) ? updateScript : QString();
    // Nothing of the user's runs as root: no update script is left to look as if it did.
    QFile::remove(updateScript);
    const QString staged = QDir(stagingFolder(product.path())).filePath(QLatin1String(stagedArchiveName));
    QFile::remove(staged);
    if (!QFile::copy(archive, staged))
        return {};
    const QByteArray sha256 = sha256Of(staged);
    if (sha256.isEmpty() || !writeScript(launcher, launcherLines(*bundle, staged, sha256)))
        return {};
    return launcher;
}

void LaunchInstaller() {
    if (installerVersion.isEmpty())
        return;
    const std::optional<QString> bundle = installedBundle();
    if (!bundle) {
        showMessage(QLatin1String(notBundleMessage));
        return;
    }
    if (const std::optional<QString> why = refusal(installRoute(*bundle), *bundle)) {
        showMessage(*why);
        return;
    }
    const QString archive = archiveOf(installerVersion);
    if (!UnzipInstaller(archive, productFolder())) {
        showMessage(QLatin1String(installFailedMessage));
        return;
    }
    dontLaunchUpdater = true;
    const QString script = createOSXUpdateScript(archive);
    if (script.isEmpty() ||
        !installHooks().startDetached(QStringLiteral("/bin/bash"),
                                      {script, QString::number(QCoreApplication::applicationPid())})) {
        dontLaunchUpdater = false;
        showMessage(QLatin1String(installFailedMessage));
        return;
    }
    DeleteInstaller();
    if (wu)
        wu->close();
    pumpEventsFor(100);
    installHooks().quit();
}

} // namespace SoftwareUpdate
