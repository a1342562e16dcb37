// Running unzip on the update archive.
#include "updatearchive.h"

#include <sys/stat.h>

#include <algorithm>

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include "coopthread.h"
#include "softwareupdate.h"

namespace updatearchive {

mode_t kindOf(const QString& path) {
    struct stat item {};
    return ::lstat(QFile::encodeName(path).constData(), &item) == 0 ? item.st_mode & S_IFMT : 0;
}

ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return {};
    const QDeadlineTimer deadline(timeoutMs);
    ToolRun run;
    // On a cooperative thread, wait in short steps so that the others, the interface included,
    // keep running.
    const int step = CoopThread::onFiber() ? 20 : timeoutMs;
    while (!process.waitForFinished(
        int(std::min<qint64>(step, std::max<qint64>(1, deadline.remainingTime()))))) {
        run.output += process.readAllStandardOutput();
        if (process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(5000);
            return run;
        }
        if (CoopThread::onFiber())
            CoopThread::yieldNow();
    }
    run.output += process.readAllStandardOutput();
    run.finished = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

bool holdsBundle(const QString& archivePath) {
    if (!runTool(QStringLiteral("unzip"), {QStringLiteral("-tqq"), archivePath}, unzipTimeoutMs).finished)
        return false;
    const ToolRun listing =
        runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archivePath}, unzipTimeoutMs);
    if (!listing.finished)
        return false;
    const QString bundle = QLatin1String(SoftwareUpdate::archiveBundleName) + QLatin1Char('/');
    const QStringList entries =
        QString::fromUtf8(listing.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!entries.contains(bundle + QLatin1String(SoftwareUpdate::bundleMarkerName)) ||
        !entries.contains(bundle + QLatin1String(SoftwareUpdate::bundleExecutable)))
        return false;
    // Each entry's line starts with its kind, as ls -l writes it: "-" a file, "d" a folder, "l" a
    // link and so on. A name's line breaks are written as ^J, so every line is one entry's.
    const ToolRun kinds = runTool(
        QStringLiteral("unzip"),
        {QStringLiteral("-Z"), QStringLiteral("-s"), archivePath, QStringLiteral("*")}, unzipTimeoutMs);
    if (!kinds.finished)
        return false;
    const QList<QByteArray> lines = kinds.output.split('\n');
    return std::all_of(lines.begin(), lines.end(), [](const QByteArray& line) {
        return line.isEmpty() || line.startsWith('-') || line.startsWith('d');
    });
}

bool holdsOnlyFilesAndFolders(const QString& folder) {
    if (kindOf(folder) != S_IFDIR)
        return false;
    QDirIterator items(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (items.hasNext()) {
        const mode_t kind = kindOf(items.next());
        if (kind != S_IFREG && kind != S_IFDIR)
            return false;
    }
    return true;
}

} // namespace updatearchive
