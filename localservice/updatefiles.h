#pragma once

#include <QByteArray>
#include <QString>

class LocalService;

/// The update-information file and the update archive that the service hands out. They live as
/// files under "updates/" in the data folder; until a test or the operator puts them there, the
/// information file names version 1.1.3 and the archive answers 404.
namespace updatefiles {
inline constexpr const char* versionFilePath = "/crm_scripts/velbodesktop/v1/softwareupdateV1forV1.txt";
inline constexpr const char* archivePath = "/downloadfiles/velbodesktop/Velbo.zip";
inline constexpr const char* defaultVersionFile =
    "majorversion=1<newItem>minorversion=1<newItem>bugversion=3";

/// The folder under the data folder that holds both files.
QString folder(const QString& dataFolder);
/// "majorversion=M<newItem>minorversion=N<newItem>bugversion=B"
QByteArray versionFileText(int major, int minor, int bug);
/// Replaces the information file; false when it could not be written.
bool setVersionFile(const LocalService& service, const QByteArray& text);
/// Replaces the archive; false when it could not be written.
bool setArchive(const LocalService& service, const QByteArray& zip);
} // namespace updatefiles
