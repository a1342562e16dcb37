#pragma once

#include <deque>
#include <memory>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "form.h"

class AsyncTransfer;
class QTimer;

/// The asynchronous form POST: post() returns at once, a 100 ms polling timer watches the request,
/// and every request that post() started ends with exactly one Done(reply), on the main thread.
/// The reply is the body (whatever the HTTP status) as decodeServiceText reads it, a failure text,
/// "Auth Required" or "timed out"; lastOutcome() tells which kind the Done being delivered carries.
/// HTTPS certificates are always checked; a certificate that is not trusted is a failure.
class HTTPCoreSocket : public QObject {
    Q_OBJECT
public:
    /// What kind of text a Done carries.
    enum class Outcome {
        None,         ///< nothing delivered yet
        Reply,        ///< the body of a response with a 2xx status
        ErrorStatus,  ///< the body of a response with another status
        Failure,      ///< the transfer failed; the text is the failure's message
        AuthRequired, ///< the server asked for credentials: "Auth Required"
        TimedOut,     ///< no outcome within the limit: "timed out"
        Cancelled,    ///< a newer post replaced the request before it ended
    };

    static constexpr const char* timedOutText = "timed out";
    static constexpr const char* authRequiredText = "Auth Required";
    static constexpr const char* cancelledText = "cancelled";

    explicit HTTPCoreSocket(QObject* parent = nullptr);
    ~HTTPCoreSocket() override;

    /// The request body, encoded like the classic client's form.
    void SetFormData(const Form& form);
    /// Clears the request body.
    void ClearFormData();
    /// Multipart forms are not supported; says so in a plain alert and sets nothing.
    void SetFormDataMultiPart(const Form& form);

    /// Starts a POST of the body set before; Done follows once. A request still waiting is
    /// cancelled first, and its Done ("cancelled") comes before the new one's.
    void post(const QString& url, int timeoutSeconds);

    /// The kind of the Done being delivered, or of the last one delivered.
    Outcome lastOutcome() const { return m_lastOutcome; }
    /// Whether a request is still waiting for its outcome.
    bool waiting() const;

signals:
    void Done(const QString& reply);

private:
    struct Request;
    void timer_action();
    void settle(Request& request);

    QByteArray m_body;
    std::deque<std::unique_ptr<Request>> m_requests;
    QTimer* timer1 = nullptr;
    Outcome m_lastOutcome = Outcome::None;
};
