/*
 * Runs form POSTs through AsyncTransfer without blocking, with a repeating 100 ms timer that polls
 * outstanding requests in the order they were posted. post() cancels any unfinished earlier
 * request, queues the new one and starts the timer. On each tick settle() fixes a request's
 * outcome and text once it has finished or overrun its limit. timer_action() then moves finished
 * requests off the front of the queue and emits Done for each, setting m_lastOutcome just before.
 * The timer stops when the queue empties.
 */
#include "httpcoresocket.h"

#include <QPointer>
#include <QTimer>

#include "asynctransfer.h"
#include "system.h"
#include "textutil.h"

namespace {
constexpr int kPollMilliseconds = 100;
} // namespace

// Once socketfinished is set, outcome and returnString no longer change.
struct HTTPCoreSocket::Request {
    AsyncTransfer transfer;
    QElapsedTimer begin;
    qint64 timeoutMicroseconds = 0;
    bool socketfinished = false;
    QString returnString;
    Outcome outcome = Outcome::None;
};

HTTPCoreSocket::HTTPCoreSocket(QObject* parent) : QObject(parent), timer1(new QTimer(this)) {
    timer1->setInterval(kPollMilliseconds);
    connect(timer1, &QTimer::timeout, this, &HTTPCoreSocket::timer_action);
}

HTTPCoreSocket::~HTTPCoreSocket() = default;

void HTTPCoreSocket::SetFormData(const Form& form) {
    m_body = form.encoded();
}

void HTTPCoreSocket::ClearFormData() {
    m_body.clear();
}

void HTTPCoreSocket::SetFormDataMultiPart(const Form&) {
    plainAlert(QStringLiteral("SetFormDataMultiPart is not ready yet"));
}

bool HTTPCoreSocket::waiting() const {
    for (const auto& request : m_requests) {
        if (!request->socketfinished)
            return true;
    }
    return false;
}

void HTTPCoreSocket::post(const QString& url, int timeoutSeconds) {
    // A cancelled request stays in the queue, so its Done is emitted on the next tick ahead of the
    // new request's.
    for (const auto& earlier : m_requests) {
        if (earlier->socketfinished)
            continue;
        earlier->transfer.abort();
        earlier->socketfinished = true;
        earlier->outcome = Outcome::Cancelled;
        earlier->returnString = QString::fromLatin1(cancelledText);
    }
    auto request = std::make_unique<Request>();
    request->begin.start();
    // Widened to qint64 before multiplying: 45 s becomes 45,000,000 µs.
    request->timeoutMicroseconds = qint64(timeoutSeconds) * 1'000'000;
    request->transfer.start("POST", url, m_body, "application/x-www-form-urlencoded");
    m_requests.push_back(std::move(request));
    timer1->start();
}

void HTTPCoreSocket::settle(Request& request) {
    // An already settled request, such as a cancelled one, keeps its outcome.
    if (request.socketfinished)
        return;
    AsyncTransfer& transfer = request.transfer;
    if (transfer.finished()) {
        request.socketfinished = true;
        if (transfer.failed()) {
            request.outcome = Outcome::Failure;
            request.returnString = transfer.errorText();
        } else if (transfer.authenticationRequired()) {
            request.outcome = Outcome::AuthRequired;
            request.returnString = QString::fromLatin1(authRequiredText);
        } else {
            const int status = transfer.httpStatus();
            // Status 204 gives Reply, while 302 or 500 gives ErrorStatus; the body is decoded in
            // both cases.
            request.outcome = status >= 200 && status < 300 ? Outcome::Reply : Outcome::ErrorStatus;
            request.returnString = decodeServiceText(transfer.body());
        }
        return;
    }
    // Strictly later than the limit, checked once per tick: "timed out" comes on the first tick
    // after it. The transfer is dropped so that a late reply cannot hold a connection open.
    if (request.begin.nsecsElapsed() / 1000 > request.timeoutMicroseconds) {
        transfer.abort();
        request.socketfinished = true;
        request.outcome = Outcome::TimedOut;
        request.returnString = QString::fromLatin1(timedOutText);
    }
}

void HTTPCoreSocket::timer_action() {
    std::deque<std::unique_ptr<Request>> ready;
    while (!m_requests.empty()) {
        settle(*m_requests.front());
        // Stops at the first unfinished request, so a later request that has finished waits for
        // the ones before it, and Done keeps posting order.
        if (!m_requests.front()->socketfinished)
            break;
        ready.push_back(std::move(m_requests.front()));
        m_requests.pop_front();
    }
    if (m_requests.empty())
        timer1->stop();
    // Taken out of the queue before Done, so a handler that posts again starts from a clean state.
    const QPointer<HTTPCoreSocket> alive(this);
    for (const auto& request : ready) {
        // A Done handler may destroy the socket; the ready requests are held locally, so the loop
        // only has to stop emitting.
        if (!alive)
            return;
        m_lastOutcome = request->outcome;
        emit Done(request->returnString);
    }
}
