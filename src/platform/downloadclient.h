#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

/// A GET over HTTP or HTTPS that lets the other cooperative threads run while it waits (without
/// processing events), or blocks a worker thread, for spread pictures and update archives.
class DownloadClient final {
public:
    /// Takes each block of the body as it arrives; returns false to stop the transfer. What it
    /// throws ends the transfer and comes out of perform().
    using Sink = std::function<bool(QByteArrayView block)>;

    void setUrl(const QString& url) { m_url = url; }
    /// Whole header lines, such as "User-Agent: VelboDesktopUploader".
    void setHeaders(const QStringList& headers) { m_headers = headers; }
    void setConnectTimeoutSeconds(int seconds) { m_connectTimeout = seconds; }
    /// Abort when fewer than lowSpeedBytes per second arrive for lowSpeedSeconds.
    void setLowSpeedLimit(int lowSpeedBytes, int lowSpeedSeconds) {
        m_lowSpeedBytes = lowSpeedBytes;
        m_lowSpeedSeconds = lowSpeedSeconds;
    }
    /// Streams the body into sink instead of collecting it in outputData().
    void setSink(Sink sink) { m_sink = std::move(sink); }
    /// Makes perform() block its OS thread in curl's own perform, for use on a worker thread (see
    /// runAside); abandoned, when given, is asked now and then and ends the transfer when true.
    void setBlocking(std::function<bool()> abandoned) {
        m_blocking = true;
        m_abandoned = std::move(abandoned);
    }

    /// Runs the transfer; returns true when it completed with a 2xx status. The body received
    /// is kept either way.
    bool perform();
    const QByteArray& outputData() const { return m_output; }
    /// The status of the last response; 0 when none arrived.
    int httpStatus() const { return m_status; }
    /// curl's description of a failed transfer; empty after one that completed.
    QString errorText() const { return m_error; }

private:
    QString m_url;
    QStringList m_headers;
    int m_connectTimeout = 15;
    int m_lowSpeedBytes = 1;
    int m_lowSpeedSeconds = 30;
    Sink m_sink;
    bool m_blocking = false;
    std::function<bool()> m_abandoned;
    QByteArray m_output;
    int m_status = 0;
    QString m_error;
};
