#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

/// One HTTP request that runs alongside the event loop: start() returns at once and a short timer
/// moves the transfer along whenever the event loop runs, including the loops that blocking posts
/// pump while they wait. The asynchronous request class polls finished() and reads the outcome.
/// HTTPS certificates are checked like every other transfer's (curlsession::newEasyHandle).
class AsyncTransfer final {
public:
    AsyncTransfer();
    /// Aborts a transfer still running.
    ~AsyncTransfer();
    AsyncTransfer(const AsyncTransfer&) = delete;
    AsyncTransfer& operator=(const AsyncTransfer&) = delete;

    /// Starts the request; false when no transfer could be set up (then finished() is true and
    /// errorText() says why).
    bool start(const QByteArray& method, const QString& url, const QByteArray& body,
               const QByteArray& contentType);
    /// Stops the transfer and closes its connection; finished() stays false for an aborted one.
    void abort();

    bool running() const;
    /// True once the transfer has ended by itself, with a response or a failure.
    bool finished() const { return m_finished; }
    /// After finished(): true when no complete response arrived (no connection, cut off, ...).
    bool failed() const { return !m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }
    /// The status of the response; 0 when none arrived.
    int httpStatus() const { return m_status; }
    /// Whether the server asked for credentials (401 with an authentication challenge).
    bool authenticationRequired() const { return m_status == 401 && m_challenged; }
    const QByteArray& body() const { return m_body; }

    struct Impl;

private:
    friend struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_finished = false;
    bool m_challenged = false;
    int m_status = 0;
    QString m_errorText;
    QByteArray m_body;
};
