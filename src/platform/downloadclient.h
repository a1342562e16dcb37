#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// A GET over HTTP or HTTPS that yields while it waits, for spread pictures and update archives.
class DownloadClient final {
public:
    void setUrl(const QString& url) { m_url = url; }
    /// Whole header lines, such as "User-Agent: VelboDesktopUploader".
    void setHeaders(const QStringList& headers) { m_headers = headers; }
    void setConnectTimeoutSeconds(int seconds) { m_connectTimeout = seconds; }
    /// Abort when fewer than lowSpeedBytes per second arrive for lowSpeedSeconds.
    void setLowSpeedLimit(int lowSpeedBytes, int lowSpeedSeconds) {
        m_lowSpeedBytes = lowSpeedBytes;
        m_lowSpeedSeconds = lowSpeedSeconds;
    }

    /// Runs the transfer; returns true when it completed with a 2xx status.
    bool perform();
    const QByteArray& outputData() const { return m_output; }
    int httpStatus() const { return m_status; }
    QString errorText() const { return m_error; }

private:
    QString m_url;
    QStringList m_headers;
    int m_connectTimeout = 15;
    int m_lowSpeedBytes = 1;
    int m_lowSpeedSeconds = 30;
    QByteArray m_output;
    int m_status = 0;
    QString m_error;
};
