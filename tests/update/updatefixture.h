#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app.h"
#include "files.h"
#include "localservice.h"
#include "softwareupdate.h"
#include "system.h"
#include "testsupport.h"
#include "threaddownloadupdate.h"
#include "updatefiles.h"
#include "windowmainbase.h"

namespace updatetest {

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// Runs the repo's bundle script on an executable; the bundle is dest/Velbo, the archive
/// dest/Velbo.zip when zipped.
inline bool makeBundle(const QString& executable, const QString& dest, bool zip) {
    QStringList arguments{QStringLiteral(VELBO_MAKE_BUNDLE), executable, dest};
    if (zip)
        arguments << QStringLiteral("--zip");
    return QProcess::execute(QStringLiteral("bash"), arguments) == 0;
}

/// A stand-in program of the given version: it prints "Velbo Desktop <version>" for --version and,
/// run without arguments (as the update script relaunches it), writes that line to relaunched.txt
/// in the configuration folder it was given (whole, by a rename, so that a reader never sees it
/// half written).
inline QByteArray stubProgram(const QString& version) {
    return QStringLiteral("#!/bin/bash\n"
                          "if [ \"$1\" = --version ]; then echo 'Velbo Desktop %1'; exit 0; fi\n"
                          "echo 'Velbo Desktop %1' >\"$XDG_CONFIG_HOME/relaunched.tmp\"\n"
                          "mv \"$XDG_CONFIG_HOME/relaunched.tmp\" \"$XDG_CONFIG_HOME/relaunched.txt\"\n")
        .arg(version)
        .toUtf8();
}

/// The update archive of a tiny bundle whose program is the stand-in of that version, after change
/// has been made to the bundle's folder (out/Velbo); links in it stay links in the archive.
inline QByteArray changedArchive(const QString& version, const std::function<bool(const QString&)>& change) {
    QTemporaryDir work;
    const QString program = work.filePath(QStringLiteral("velbo"));
    if (!writeFile(program, stubProgram(version)))
        return {};
    const QString out = work.filePath(QStringLiteral("out"));
    if (!makeBundle(program, out, false) || !change(QDir(out).filePath(QStringLiteral("Velbo"))))
        return {};
    QProcess zip;
    zip.setWorkingDirectory(out);
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-qry"), QStringLiteral("Velbo.zip"), QStringLiteral("Velbo")});
    if (!zip.waitForFinished(testsupport::hangMs) || zip.exitCode() != 0)
        return {};
    QFile archive(QDir(out).filePath(QStringLiteral("Velbo.zip")));
    return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
}

/// The update archive of a tiny bundle whose program is the stand-in of that version, made by the
/// repo's script; with writableByAll, every file in it is writable by group and others, as a
/// careless archive might be.
inline QByteArray stubArchive(const QString& version, bool writableByAll = false) {
    if (writableByAll) {
        return changedArchive(version, [](const QString& bundle) {
            return QProcess::execute(QStringLiteral("chmod"),
                                     {QStringLiteral("-R"), QStringLiteral("a+w"), bundle}) == 0;
        });
    }
    QTemporaryDir work;
    const QString program = work.filePath(QStringLiteral("velbo"));
    const QString out = work.filePath(QStringLiteral("out"));
    if (!writeFile(program, stubProgram(version)) || !makeBundle(program, out, true))
        return {};
    QFile zip(QDir(out).filePath(QStringLiteral("Velbo.zip")));
    return zip.open(QIODevice::ReadOnly) ? zip.readAll() : QByteArray();
}

/// Archives whose bundle holds a link: the program is a link to the file at target, or the bundle
/// folder itself is a link to the folder at target.
inline QByteArray archiveWithLinkedProgram(const QString& target) {
    return changedArchive(QStringLiteral("1.1.4"), [&](const QString& bundle) {
        const QString program = QDir(bundle).filePath(QLatin1String(SoftwareUpdate::bundleExecutable));
        return QFile::remove(program) && QFile::link(target, program);
    });
}
inline QByteArray archiveWithLinkedBundle(const QString& target) {
    return changedArchive(QStringLiteral("1.1.4"), [&](const QString& bundle) {
        return QDir(bundle).removeRecursively() && QFile::link(target, bundle);
    });
}

/// A bundle in apps for a program that only pretends to run from it (the test programs run from a
/// build tree, which does not update itself): its marker and an executable are what is looked at.
/// Answers the executable's path, for installHooks().executablePath.
inline QString fakeBundle(const QString& apps) {
    const QDir bundle(QDir(apps).filePath(QStringLiteral("Velbo")));
    writeFile(bundle.filePath(QLatin1String(SoftwareUpdate::bundleMarkerName)), "Velbo Desktop bundle\n");
    const QString executable = bundle.filePath(QLatin1String(SoftwareUpdate::bundleExecutable));
    writeFile(executable, "#!/bin/sh\n");
    return executable;
}

/// A zip of the given files (path inside the archive, content).
inline QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& files) {
    QTemporaryDir work;
    for (const auto& [path, content] : files) {
        QDir().mkpath(QFileInfo(work.filePath(path)).absolutePath());
        QFile file(work.filePath(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0)
            return {};
    }
    QProcess zip;
    zip.setWorkingDirectory(work.path());
    QStringList arguments{QStringLiteral("-qr"), QStringLiteral("out.zip")};
    for (const auto& file : files)
        arguments << file.first;
    zip.start(QStringLiteral("zip"), arguments);
    if (!zip.waitForFinished(testsupport::hangMs) || zip.exitCode() != 0)
        return {};
    QFile out(work.filePath(QStringLiteral("out.zip")));
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

/// What `--version` of the bundle's program prints.
inline QString versionOf(const QString& bundle) {
    QProcess program;
    program.start(QDir(bundle).filePath(QStringLiteral("usr/bin/velbo")), {QStringLiteral("--version")});
    program.waitForFinished(testsupport::hangMs);
    return QString::fromUtf8(program.readAllStandardOutput()).trimmed();
}

/// A pkexec in folder that runs its arguments as root, as pkexec does for an administrator who says
/// yes. Answers the folder.
inline QString writeFakePkexec(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("pkexec"));
    updatetest::writeFile(path, "#!/bin/bash\nexec \"$@\"\n");
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return folder;
}

/// Every item of the bundle belongs to root and none may be changed by group or others.
inline void expectOnlyRootMayChange(const QString& bundle) {
    QDirIterator items(bundle, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    QStringList all{bundle};
    while (items.hasNext())
        all << items.next();
    for (const QString& path : all) {
        const QFileInfo item(path);
        EXPECT_FALSE(item.isSymLink()) << path.toStdString();
        EXPECT_EQ(item.ownerId(), 0u) << path.toStdString();
        EXPECT_FALSE(item.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
            << path.toStdString();
        EXPECT_TRUE(item.permissions() & QFileDevice::ReadOther) << path.toStdString();
    }
}

inline constexpr const char* needsRoot =
    "the administrator's step is run for real, which needs root (as CI has): it changes owners";
inline constexpr uint otherAccount = 65534; // nobody

/// The names in the product folder that begin with the prefix.
inline QStringList productFiles(const QString& prefix) {
    return QDir(SoftwareUpdate::productFolder())
        .entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden);
}

} // namespace updatetest

/// The updater against a fresh local service, with a host window that holds the download thread
/// as the main window does. Messages are recorded; a question is answered with `answer`.
class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(preferencesFolder()).removeRecursively();
        QDir().mkpath(preferencesFolder());
        ASSERT_GT(service.start(0), 0);
        qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
        qputenv("VELBO_SECURE_SERVICE_URL", service.secureBaseUrl().toUtf8());
        qputenv("VELBO_CA_FILE", service.certificatePath().toUtf8());
        SoftwareUpdate::resetState();
        app.messageBox = [this](const QString& text, bool yesNo, bool) {
            messages << text;
            return yesNo ? answer : true;
        };
        setOpenUrlHandler([this](const QString& url) { openedUrls << url; });
        thread = new ThreadDownloadUpdate(&host);
        app.wm = &host;
        SoftwareUpdate::installHooks().executablePath = updatetest::fakeBundle(bundleHome.path());
    }

    void TearDown() override {
        app.wm = nullptr;
        SoftwareUpdate::installHooks().executablePath.clear();
        SoftwareUpdate::installHooks().folderWritable = {};
        SoftwareUpdate::resetState();
        setOpenUrlHandler([](const QString&) {});
        qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
        qputenv("VELBO_SECURE_SERVICE_URL", "http://127.0.0.1:9");
        qunsetenv("VELBO_CA_FILE");
        service.stop();
    }

    void publish(int major, int minor, int bug) {
        ASSERT_TRUE(updatefiles::setVersionFile(service, updatefiles::versionFileText(major, minor, bug)));
    }
    void publishArchive(const QByteArray& zip) { ASSERT_TRUE(updatefiles::setArchive(service, zip)); }

    bool waitForDownload() {
        return testsupport::waitUntil([this] { return thread->state() == CoopThread::State::NotRunning; });
    }
    size_t archiveRequests() const { return service.requestsTo(updatefiles::archivePath).size(); }
    size_t versionRequests() const { return service.requestsTo(updatefiles::versionFilePath).size(); }

    QTemporaryDir data;
    QTemporaryDir bundleHome;
    LocalService service{data.path()};
    App app;
    WindowMainBase host;
    ThreadDownloadUpdate* thread = nullptr;
    QStringList messages;
    QStringList openedUrls;
    bool answer = true;
};
