// Running unzip on the update archive.
#include "updatearchive.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QProcess>

#include "coopthread.h"
#include "softwareupdate.h"

namespace updatearchive {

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
    return entries.contains(bundle + QLatin1String(SoftwareUpdate::bundleMarkerName)) &&
           entries.contains(bundle + QLatin1String(SoftwareUpdate::bundleExecutable));
}

} // namespace updatearchive
