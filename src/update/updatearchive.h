#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The tools the updater runs on archives: unzip, with an argument list and a time limit.
namespace updatearchive {

struct ToolRun {
    bool finished = false; ///< ended by itself within the time limit, with exit code 0
    QByteArray output;
};

/// Runs program with arguments and waits at most timeoutMs; on a cooperative thread the other
/// threads run meanwhile. A program that overstays is killed.
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs);

/// Whether the file is a sound zip (every entry's check passes) that holds the update's bundle:
/// the bundle folder with its marker and its executable.
bool holdsBundle(const QString& archivePath);

/// How long unzip may take for a test or an unpacking.
inline constexpr int unzipTimeoutMs = 300'000;

} // namespace updatearchive
