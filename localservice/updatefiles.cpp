// The update-information file and the update archive.
#include "updatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "localservice.h"
#include "routetable.h"
#include "scripts.h"
#include "servicestore.h"

namespace {
constexpr const char* versionFileName = "softwareupdateV1forV1.txt";
constexpr const char* archiveFileName = "Velbo.zip";
constexpr const char* notFoundPage = "<html><head><title>404 Not Found</title></head>"
                                     "<body><h1>Not Found</h1></body></html>\n";

// Gives nullopt when the file cannot be opened, such as when it is absent, so that callers can
// tell a missing file from an empty one.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // Creates the "updates" folder and any missing parents first, so the first write into a fresh
    // data folder succeeds.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // Truncate makes shorter content replace longer content entirely; a short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The folder that holds the database file; both setters write under it.
QString dataFolderOf(const LocalService& service) {
    return QFileInfo(service.databasePath()).absolutePath();
}

ScriptReply serveVersionFile(const ScriptCall& call) {
    const auto text =
        readFile(QDir(updatefiles::folder(call.store.dataFolder())).filePath(QLatin1String(versionFileName)));
    // Falls back to defaultVersionFile only when the file cannot be read; an existing empty file
    // is served as empty text.
    return {text ? text->toStdString() : std::string(updatefiles::defaultVersionFile), 200, "text/plain"};
}

ScriptReply serveArchive(const ScriptCall& call) {
    const auto zip =
        readFile(QDir(updatefiles::folder(call.store.dataFolder())).filePath(QLatin1String(archiveFileName)));
    // No content type is given with the 404 page.
    if (!zip)
        return {notFoundPage, 404};
    return {zip->toStdString(), 200, "application/zip"};
}
} // namespace

namespace updatefiles {

QString folder(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("updates"));
}

QByteArray versionFileText(int major, int minor, int bug) {
    // For example, versionFileText(1, 1, 3) gives the same text as defaultVersionFile.
    return QStringLiteral("majorversion=%1<newItem>minorversion=%2<newItem>bugversion=%3")
        .arg(major)
        .arg(minor)
        .arg(bug)
        .toUtf8();
}

bool setVersionFile(const LocalService& service, const QByteArray& text) {
    return writeFile(QDir(folder(dataFolderOf(service))).filePath(QLatin1String(versionFileName)), text);
}

bool setArchive(const LocalService& service, const QByteArray& zip) {
    return writeFile(QDir(folder(dataFolderOf(service))).filePath(QLatin1String(archiveFileName)), zip);
}

} // namespace updatefiles

// Both routes read their files on each request, so files written by the setters take effect
// without registering the routes again.
void addUpdateFiles(RouteTable& routes) {
    routes.add(updatefiles::versionFilePath, serveVersionFile);
    routes.add(updatefiles::archivePath, serveArchive);
}
