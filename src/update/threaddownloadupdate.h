#pragma once

#include <QObject>

#include "coopthread.h"
#include "updatearchive.h"

/// The background download of the update archive: a cooperative thread that fetches the archive
/// of the online version into the product folder under a temporary name, verifies it (a zip that
/// tests sound and holds the bundle) and only then gives it its "VBOupdate_" name. The main window
/// holds the one instance as its child ThreadDownloadUpdate1; the updater finds it there.
class ThreadDownloadUpdate final : public QObject {
    Q_OBJECT
public:
    /// Named ThreadDownloadUpdate1, priority 5.
    explicit ThreadDownloadUpdate(QObject* parent = nullptr);
    ~ThreadDownloadUpdate() override;

    /// Starts the download at the next slice; does nothing while one is under way.
    void run();
    CoopThread::State state() const { return m_thread.state(); }
    /// Stops a download under way; its partly written file goes and the status is cleared.
    void abort();

    /// Connect and stall limits of the transfer (tests shorten them).
    int connectTimeoutSeconds = 20;
    int lowSpeedBytes = 1;
    int lowSpeedSeconds = 30;
    /// The largest archive taken (tests lower it); a larger one is refused.
    qint64 archiveLimitBytes = updatearchive::maxArchiveBytes;

private:
    /// The thread's body.
    void download();

    CoopThread m_thread;
    bool m_abort = false;
};
