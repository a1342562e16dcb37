/*
 * Runs one HTTP GET on a fresh curlsession transfer and fills in the body, status and error text.
 * The transfer runs either in passes on the shared multi handle or, when blocking was asked for,
 * in curl's own perform on this thread. The connect and low-speed limits stand in for a pass
 * deadline.
 */
#include "downloadclient.h"

#include "curlsession.h"

// Cleared first, so a call that fails early leaves nothing from the previous call behind.
bool DownloadClient::perform() {
    m_output.clear();
    m_status = 0;
    m_error.clear();

    QList<QByteArray> lines;
    for (const QString& header : std::as_const(m_headers))
        lines.append(header.toUtf8());
    // Built before the transfer, so the list curl points at is freed only after the handle.
    const curlsession::HeaderList headers = curlsession::makeHeaderList(lines);
    const QByteArray url = m_url.toUtf8();
    // Declared before the transfer, so that it outlives the handle that points at it.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curlsession::Transfer transfer(curlsession::newEasyHandle());
    CURL* easy = transfer.easy();
    if (!easy) {
        m_error = QStringLiteral("cannot start a transfer");
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    if (headers)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeout));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(m_lowSpeedBytes));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(m_lowSpeedSeconds));
    if (m_sink)
        transfer.setSink([this](const char* data, std::size_t size) {
            return m_sink(QByteArrayView(data, qsizetype(size)));
        });

    // curl's connect and low-speed limits end a stalled download, so the passes need no deadline.
    curlsession::PassWait wait;
    wait.withEvents = false;
    // Only the blocking path checks m_abandoned; the pass wait has no deadline and no abort check.
    const auto end = m_blocking ? transfer.runHere(m_abandoned) : transfer.run(wait);
    m_output = transfer.body();
    m_status = int(transfer.httpStatus());
    const CURLcode result = transfer.result();
    if (end != curlsession::Transfer::End::Completed || result != CURLE_OK) {
        // curl's detailed message when it wrote one, otherwise the general text for the result
        // code.
        m_error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        return false;
    }
    // A completed transfer with, say, status 404 returns false, keeps the body and leaves
    // errorText() empty.
    return m_status >= 200 && m_status < 300;
}
