// Installing a downloaded update: unpacking, the replace-and-relaunch scripts, and the start of
// the detached script before the program quits.
#include <algorithm>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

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
constexpr const char* testerName = ".tester";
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

bool isBundle(const QString& folder) {
    return QFileInfo(QDir(folder).filePath(QLatin1String(SoftwareUpdate::bundleMarkerName))).isFile() &&
           QFileInfo(QDir(folder).filePath(QLatin1String(SoftwareUpdate::bundleExecutable))).isFile();
}

/// Whether a file can be made in the folder; the test file goes again at once.
bool folderIsWritable(const QString& folder) {
    QFile tester(QDir(folder).filePath(QLatin1String(testerName)));
    if (!tester.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = tester.write("testing 123\n") == 12;
    tester.close();
    return tester.remove() && written && tester.error() == QFileDevice::NoError;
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
    lines << QStringLiteral("rm -rf ") + aside + QStringLiteral("; mv ") + quotedBundle + QLatin1Char(' ') +
                 aside + QStringLiteral(" || exit 1;")
          << QStringLiteral("sleep 1;")
          << QStringLiteral("if ! mv ") + shellQuote(unpacked) + QLatin1Char(' ') + quotedBundle +
                 QStringLiteral("; then mv ") + aside + QLatin1Char(' ') + quotedBundle +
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
    if (!QDir().mkpath(staging.path()))
        return false;
    const auto unzip = updatearchive::runTool(
        QStringLiteral("unzip"),
        {QStringLiteral("-o"), QStringLiteral("-q"), archive, QStringLiteral("-d"), staging.path()},
        updatearchive::unzipTimeoutMs);
    const QString unpacked = staging.filePath(QLatin1String(archiveBundleName));
    if (!unzip.finished || !isBundle(unpacked)) {
        qCInfo(lcUpdate) << "the update archive did not unpack into a bundle";
        staging.removeRecursively();
        return false;
    }
    QFile executable(QDir(unpacked).filePath(QLatin1String(bundleExecutable)));
    return executable.setPermissions(executable.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QString elevatedInstallText() {
    const QString bundleName = QLatin1String(archiveBundleName);
    const QStringList steps{
        QStringLiteral("PATH=/usr/sbin:/usr/bin:/sbin:/bin; umask 022;"),
        // A folder of root's beside the bundle: the user can change nothing in it, and the new
        // bundle moves from it into place without a copy.
        QStringLiteral("work=$(mktemp -d \"$(dirname -- \"$3\")/.velbo-update.XXXXXX\") || exit 1;"),
        QStringLiteral("trap 'rm -rf -- \"$work\"' EXIT;"),
        QStringLiteral("[ -f \"$1\" ] && cat -- \"$1\" >\"$work/update.zip\" || exit 1;"),
        QStringLiteral("[ \"$(sha256sum <\"$work/update.zip\")\" = \"$2  -\" ] || exit 1;"),
        QStringLiteral("unzip -q \"$work/update.zip\" -d \"$work/unpacked\" || exit 1;"),
        QStringLiteral("new=\"$work/unpacked/") + bundleName + QStringLiteral("\";"),
        QStringLiteral("[ -f \"$new/") + QLatin1String(bundleMarkerName) +
            QStringLiteral("\" ] && [ -f \"$new/") + QLatin1String(bundleExecutable) +
            QStringLiteral("\" ] || exit 1;"),
        // The bundle is root's and only root may change it: other accounts run it.
        QStringLiteral("chown -R 0:0 \"$new\" && chmod -R u+rwX,go+rX,go-w \"$new\" || exit 1;"),
        QStringLiteral("aside=\"$3") + QLatin1String(asideSuffix) + QStringLiteral("\";"),
        QStringLiteral("rm -rf -- \"$aside\"; mv -- \"$3\" \"$aside\" || exit 1;"),
        QStringLiteral("if ! mv -- \"$new\" \"$3\"; then mv -- \"$aside\" \"$3\"; exit 1; fi;"),
        QStringLiteral("rm -rf -- \"$aside\";"),
    };
    return steps.join(QLatin1Char(' '));
}

QString createOSXUpdateScript(const QString& archive) {
    const std::optional<QString> bundle = installedBundle();
    const QString unpacked = unpackedBundle();
    if (!bundle || !isBundle(unpacked))
        return {};
    const QDir product(productFolder());
    const QString updateScript = product.filePath(QLatin1String(updateScriptName));
    const QString launcher = product.filePath(QLatin1String(launcherName));
    const QString applications = QFileInfo(*bundle).absolutePath();
    const auto& forced = installHooks().folderWritable;
    const bool writable = forced ? forced(applications) : folderIsWritable(applications);
    if (writable)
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
    if (!installedBundle()) {
        showMessage(QLatin1String(notBundleMessage));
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
