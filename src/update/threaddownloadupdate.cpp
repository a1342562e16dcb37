// The background download of the update archive, and finding or removing a downloaded archive.
#include "threaddownloadupdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include "config.h"
#include "downloadclient.h"
#include "files.h"
#include "softwareupdate.h"
#include "updatearchive.h"

Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

namespace {
constexpr const char* archivePath = "/downloadfiles/velbodesktop/Velbo.zip";
constexpr const char* archivePrefix = "VBOupdate_";
// While it is written the archive has a name of its own, so that nothing takes a partial file
// for an archive.
constexpr const char* partialPrefix = "Velbo-update-";
constexpr const char* partialSuffix = ".part";

QString archiveName(const QString& version) {
    return QLatin1String(archivePrefix) + version + QStringLiteral(".zip");
}

/// Every archive of the version in the folder, whatever the letter case of its name.
QStringList archivesOf(const QDir& folder, const QString& version) {
    QStringList found;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        QString itsVersion;
        if (SoftwareUpdate::isArchiveName(name, &itsVersion) && itsVersion == version)
            found << folder.filePath(name);
    }
    return found;
}

void removePartialDownloads(const QDir& folder) {
    const QStringList leftovers =
        folder.entryList({QLatin1String(partialPrefix) + QLatin1Char('*') + QLatin1String(partialSuffix)},
                         QDir::Files | QDir::Hidden);
    for (const QString& name : leftovers)
        QFile::remove(folder.filePath(name));
}

/// Clears the status and removes the file being written, unless the download finished: every way
/// out of a download, a kill included, passes here.
class DownloadEnd final {
public:
    explicit DownloadEnd(QString partialPath) : m_partialPath(std::move(partialPath)) {}
    ~DownloadEnd() {
        if (m_finished)
            return;
        SoftwareUpdate::downloadStatus.clear();
        QFile::remove(m_partialPath);
    }
    DownloadEnd(const DownloadEnd&) = delete;
    DownloadEnd& operator=(const DownloadEnd&) = delete;
    void finished() { m_finished = true; }

private:
    QString m_partialPath;
    bool m_finished = false;
};
} // namespace

ThreadDownloadUpdate::ThreadDownloadUpdate(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ThreadDownloadUpdate1"));
    m_thread.setPriority(5);
    m_thread.Run = [this] { download(); };
}

ThreadDownloadUpdate::~ThreadDownloadUpdate() = default;

void ThreadDownloadUpdate::run() {
    if (m_thread.state() != CoopThread::State::NotRunning)
        return;
    m_abort = false;
    m_thread.run();
}

void ThreadDownloadUpdate::abort() {
    m_abort = true;
    if (m_thread.state() != CoopThread::State::NotRunning && !CoopThread::onFiber())
        m_thread.kill();
}

void ThreadDownloadUpdate::download() {
    const QString version = SoftwareUpdate::currentOnlineVersion;
    if (version.isEmpty())
        return;
    // The check starts no download in these cases; a download started some other way is refused
    // all the same.
    if (!SoftwareUpdate::installedBundle() || !Config::isSecureAddress(Config::secureServiceUrl()))
        return;
    const QDir folder(SoftwareUpdate::productFolder());
    if (makePrivateFolder(folder.path()) == FolderPrivacy::Failed)
        return;
    removePartialDownloads(folder);

    const QString partialPath =
        folder.filePath(QLatin1String(partialPrefix) + version + QLatin1String(partialSuffix));
    SoftwareUpdate::downloadStatus = QStringLiteral("started");
    DownloadEnd end(partialPath);
    {
        QFile file(partialPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        DownloadClient client;
        client.setUrl(Config::secureServiceUrl() + QLatin1String(archivePath));
        client.setConnectTimeoutSeconds(connectTimeoutSeconds);
        client.setLowSpeedLimit(lowSpeedBytes, lowSpeedSeconds);
        qint64 received = 0;
        // An archive over the limit is refused as it comes, before it fills the disk.
        client.setSink([&file, &received, this](QByteArrayView block) {
            received += block.size();
            return !m_abort && received <= archiveLimitBytes &&
                   file.write(block.data(), block.size()) == block.size();
        });
        const bool transferred = client.perform() && client.httpStatus() == 200;
        file.close();
        if (!transferred || file.error() != QFileDevice::NoError || m_abort) {
            qCInfo(lcUpdate) << "update download failed:" << client.httpStatus() << client.errorText();
            return;
        }
    }
    if (!updatearchive::holdsBundle(partialPath) || m_abort) {
        qCInfo(lcUpdate) << "the downloaded update archive is not a sound zip of the bundle";
        return;
    }
    const QString finalPath = folder.filePath(archiveName(version));
    for (const QString& older : archivesOf(folder, version))
        QFile::remove(older);
    if (!QFile::rename(partialPath, finalPath))
        return;
    end.finished();
    SoftwareUpdate::downloadStatus = QStringLiteral("finished");
}

namespace SoftwareUpdate {

bool InstallerDownloaded() {
    const QDir folder(productFolder());
    if (folder.path().isEmpty() || !folder.exists())
        return false;
    if (currentOnlineVersion.isEmpty())
        return false;
    installerVersion.clear();
    const QFileInfoList items = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& item : items) {
        QString version;
        if (!isArchiveName(item.fileName(), &version))
            continue;
        if (!item.isReadable() || downloadStatus == QLatin1String("started") || item.size() < 3)
            return false;
        installerVersion = version;
        return true;
    }
    return false;
}

void DeleteInstaller() {
    const QDir folder(productFolder());
    if (folder.path().isEmpty())
        return;
    // Every spelling of the name: one left behind would be found, and offered, by the next check.
    for (const QString& archive : archivesOf(folder, installerVersion))
        QFile::remove(archive);
    downloadStatus.clear();
}

bool isArchiveName(const QString& name, QString* version) {
    static const QRegularExpression archiveNamePattern(QStringLiteral("^VBOupdate_(\\d+)\\.zip$"),
                                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = archiveNamePattern.match(name);
    if (!match.hasMatch())
        return false;
    if (version)
        *version = match.captured(1);
    return true;
}

QString archiveOf(const QString& version) {
    const QDir folder(productFolder());
    if (version.isEmpty() || folder.path().isEmpty())
        return {};
    return archivesOf(folder, version).value(0);
}

} // namespace SoftwareUpdate
