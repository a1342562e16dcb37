#include "formclient.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <QElapsedTimer>
#include <QRegularExpression>

#include "coopthread.h"
#include "curlsession.h"
#include "events.h"

namespace {
quint64 s_emptyReplyWaitsStarted = 0;

/// The host part of a URL exactly as written: after "://" (when there is one) up to the first "/".
QByteArray hostAsWritten(const QByteArray& url) {
    const qsizetype schemeEnd = url.indexOf("://");
    const qsizetype hostStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    const qsizetype pathStart = url.indexOf('/', hostStart);
    return url.mid(hostStart, pathStart < 0 ? -1 : pathStart - hostStart);
}

// curl writes its own Host line straight after the request line, but the service expects
// Accept, Accept-Language, Host, Content-type, Content-length in that order. So curl's Host is
// switched off with an empty "Host:" and ours rides on the Accept-Language entry, which curl
// copies to the wire verbatim. Our own Accept and Content-* lines take the place of curl's, in
// our order and case; an empty "Expect:" keeps curl from ever asking for 100-continue.
curlsession::HeaderList requestHeaders(const QByteArray& host, qsizetype bodyLength) {
    return curlsession::makeHeaderList({
        "Accept: */*",
        "Accept-Language: en\r\nHost: " + host,
        "Host:",
        "Content-type: application/x-www-form-urlencoded",
        "Content-length: " + QByteArray::number(bodyLength),
        "Expect:",
    });
}
/// Whether curl ended before any server could answer: no address for the name, or no connection.
bool reachedNoServer(CURLcode result) {
    return result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY ||
           result == CURLE_COULDNT_CONNECT;
}

/// curl's words for why no server was reached, with the system's reason in place of curl's general
/// one when there is one ("Failed to connect to host port 80: Connection refused").
QString unreachableReason(CURL* easy, CURLcode result, const char* error) {
    const QString general = QString::fromLocal8Bit(curl_easy_strerror(result));
    QString reason = error[0] ? QString::fromLocal8Bit(error) : general;
    static const QRegularExpression elapsed(QStringLiteral(" after \\d+ ms"));
    reason.remove(elapsed);
    long systemError = 0;
    if (curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &systemError) != CURLE_OK || systemError <= 0)
        return reason;
    const QString why = QString::fromLocal8Bit(std::strerror(int(systemError)));
    if (reason.endsWith(general))
        return reason.chopped(general.size()) + why;
    return reason + QStringLiteral(" (") + why + QLatin1Char(')');
}
} // namespace

FormClient::FormClient() = default;
FormClient::~FormClient() = default;

void FormClient::setFormData(const Form& form) {
    m_body = form.encoded();
}

QByteArray FormClient::post(const QString& url, int timeoutSeconds) {
    m_replyCut = false;
    m_httpStatus = 0;
    m_timedOut = false;
    m_unreachable.clear();
    if (abandonedByOwner())
        return {};
    // Copies, so that a nested post that sets other form data cannot change what this one sends.
    const QByteArray body = m_body;
    const QByteArray target = url.toUtf8();
    const curlsession::HeaderList headers = requestHeaders(hostAsWritten(target), body.size());

    curlsession::Transfer transfer(curlsession::newEasyHandle());
    CURL* easy = transfer.easy();
    if (!easy || !headers)
        return {};
    curl_easy_setopt(easy, CURLOPT_URL, target.constData());
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);

    const unsigned generation = m_closeGeneration;
    curlsession::PassWait wait;
    wait.inactivitySeconds = timeoutSeconds;
    wait.withEvents = m_yield;
    // Yield off keeps everything else still: no input, timers or cooperative threads. The windows
    // still repaint, so that a long wait does not leave them blank, unless the caller (the crash
    // report, on a program that has just failed) wants nothing to run at all.
    wait.letOthersRun = m_yield;
    wait.repaintWindows = m_repaintWindows;
    wait.aborted = [this, generation] { return m_closeGeneration != generation || abandonedByOwner(); };
    const curlsession::Transfer::End end = transfer.run(wait);
    m_timedOut = end == curlsession::Transfer::End::TimedOut;
    m_httpStatus = transfer.httpStatus();
    // Part of a body is not the reply: curl says so for a body shorter than its Content-Length
    // (a partial file) and for a connection lost while reading. Without a Content-Length, the end
    // of the connection is the end of the body, so only an error or the deadline can cut it.
    const bool endedWell = end == curlsession::Transfer::End::Completed && transfer.result() == CURLE_OK;
    m_replyCut = !transfer.body().isEmpty() && !endedWell;
    if (end == curlsession::Transfer::End::Completed && reachedNoServer(transfer.result()))
        m_unreachable = unreachableReason(easy, transfer.result(), error);
    return transfer.body();
}

void FormClient::close() {
    ++m_closeGeneration;
}

quint64 emptyReplyWaitsStarted() {
    return s_emptyReplyWaitsStarted;
}

void emptyReplyWait(const QByteArray& reply, int timeoutSeconds, ReplyWaitMode mode,
                    const std::function<bool()>& abandoned) {
    if (!reply.isEmpty())
        return;
    ++s_emptyReplyWaitsStarted;
    constexpr int kEventSliceMilliseconds = 10;
    // Keeps the wait without input from spinning a core; on a fiber the main thread paces us.
    constexpr auto kIdleSleep = std::chrono::milliseconds(2);
    const qint64 limitMicroseconds = qint64(timeoutSeconds) * 1'000'000;
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() / 1000 < limitMicroseconds) {
        if (abandoned && abandoned())
            return;
        if (mode == ReplyWaitMode::EventLoop) {
            letEventsRun(kEventSliceMilliseconds);
            continue;
        }
        letWindowsRepaint();
        waitPass(false);
        if (!CoopThread::onFiber())
            std::this_thread::sleep_for(kIdleSleep);
    }
}
