#pragma once

#include <sys/types.h>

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
/// the bundle folder with its marker and its executable, and nothing but files and folders (no
/// link, device or pipe, so the bundle folder itself is a real one).
bool holdsBundle(const QString& archivePath);

/// The item's kind (S_IFREG, S_IFDIR, S_IFLNK, ...) as it is, a link not followed; 0 when missing.
mode_t kindOf(const QString& path);

/// Whether everything in the folder, the folder itself included, is a plain file or a real folder
/// (a link is neither).
bool holdsOnlyFilesAndFolders(const QString& folder);

/// How long unzip may take for a test or an unpacking.
inline constexpr int unzipTimeoutMs = 300'000;

/// The largest update archive that is downloaded or installed: 512 MiB.
inline constexpr qint64 maxArchiveBytes = qint64(512) * 1024 * 1024;

} // namespace updatearchive
