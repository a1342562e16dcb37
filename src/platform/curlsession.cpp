#include "curlsession.h"

#include <chrono>
#include <mutex>

#include <QFile>
#include <QLoggingCategory>

#include "config.h"
#include "events.h"

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace curlsession {
namespace {
constexpr int kPollMilliseconds = 10;

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

void ensureGlobalInit() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        qCCritical(lcPlatform) << "curl_global_init failed:" << curl_easy_strerror(result);
}

// One multi handle for every transfer, so that any pass, also a nested one, moves all of them.
CURLM* sharedMulti() {
    ensureGlobalInit();
    static const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    return multi.get();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// CAINFO would replace the system's CAs with the extra file, so the extra certificate goes into a
// PEM bundle together with curl's own default bundle. Built once per extra file.
QByteArray trustBundle(CURL* easy, const QString& extraFile) {
    static std::mutex mutex;
    static QString cachedFile;
    static QByteArray cachedBundle;
    const std::lock_guard lock(mutex);
    if (extraFile == cachedFile)
        return cachedBundle;

    const QByteArray extra = readFile(extraFile);
    if (extra.isEmpty()) {
        qCWarning(lcPlatform) << "cannot read the extra certificate file" << extraFile;
        return {};
    }
    char* defaultBundle = nullptr;
    QByteArray bundle;
    if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &defaultBundle) == CURLE_OK && defaultBundle)
        bundle = readFile(QString::fromLocal8Bit(defaultBundle));
    if (!bundle.isEmpty() && !bundle.endsWith('\n'))
        bundle += '\n';
    bundle += extra;
    cachedFile = extraFile;
    cachedBundle = bundle;
    return bundle;
}

void applyTrust(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const QString extraFile = Config::caFile();
    if (extraFile.isEmpty())
        return;
    const QByteArray bundle = trustBundle(easy, extraFile);
    if (bundle.isEmpty())
        return;
    curl_blob blob{const_cast<char*>(bundle.constData()), std::size_t(bundle.size()), CURL_BLOB_COPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
}
} // namespace

EasyHandle newEasyHandle() {
    ensureGlobalInit();
    EasyHandle easy(curl_easy_init());
    if (!easy)
        return easy;
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // The requests must reach the host as written, in exactly our wire form; an http_proxy from
    // the environment would change both.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    applyTrust(e);
    return easy;
}

HeaderList makeHeaderList(const QList<QByteArray>& lines) {
    curl_slist* list = nullptr;
    for (const QByteArray& line : lines) {
        curl_slist* longer = curl_slist_append(list, line.constData());
        if (!longer) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = longer;
    }
    return HeaderList(list);
}

Transfer::Transfer(EasyHandle easy) : m_easy(std::move(easy)) {
    if (!m_easy)
        return;
    CURL* e = m_easy.get();
    curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(this));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::onConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
}

Transfer::~Transfer() {
    detach();
}

long Transfer::httpStatus() const {
    long status = 0;
    if (m_easy)
        curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

Transfer::End Transfer::run(const PassWait& wait) {
    CURLM* multi = sharedMulti();
    if (!m_easy || !multi || curl_multi_add_handle(multi, m_easy.get()) != CURLM_OK) {
        m_result = CURLE_FAILED_INIT;
        return End::Completed;
    }
    m_attached = true;

    using Clock = std::chrono::steady_clock;
    const bool hasDeadline = wait.inactivitySeconds >= 1;
    const auto limit = std::chrono::seconds(wait.inactivitySeconds);
    auto deadline = Clock::now() + limit;
    long long seenBytes = 0;
    int seenConnects = 0;
    End end = End::Completed;
    for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        collectFinished();
        if (m_done)
            break;
        // Only the reply and the connection opening count as signs of life: a big upload going out
        // must not keep a dead service waiting. A connection that closes ends the transfer, which
        // the completion check above already sees.
        if (m_bodyBytes != seenBytes || m_connects != seenConnects) {
            seenBytes = m_bodyBytes;
            seenConnects = m_connects;
            deadline = Clock::now() + limit;
        }
        if (hasDeadline && Clock::now() >= deadline) {
            end = End::TimedOut;
            break;
        }
        if (wait.letOthersRun)
            waitPass(wait.withEvents);
        if (wait.repaintWindows && !wait.withEvents)
            letWindowsRepaint();
        if (wait.aborted && wait.aborted()) {
            end = End::Aborted;
            break;
        }
        // A nested pass may have finished this transfer meanwhile; then there is nothing to wait for.
        if (!m_done)
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    detach();
    if (m_sinkFailure)
        std::rethrow_exception(m_sinkFailure);
    return end;
}

void Transfer::collectFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(sharedMulti(), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        char* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* transfer = reinterpret_cast<Transfer*>(owner);
        if (!transfer)
            continue;
        transfer->m_done = true;
        transfer->m_result = message->data.result;
    }
}

void Transfer::detach() {
    if (!m_attached)
        return;
    // Removing the handle also closes its connection and drops its pending messages.
    curl_multi_remove_handle(sharedMulti(), m_easy.get());
    m_attached = false;
}

std::size_t Transfer::onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    transfer->m_bodyBytes += static_cast<long long>(length);
    if (!transfer->m_sink) {
        transfer->m_body.append(data, static_cast<qsizetype>(length));
        return length;
    }
    // Nothing may be thrown through curl's C frames.
    try {
        return transfer->m_sink(data, length) ? length : 0;
    } catch (...) {
        transfer->m_sinkFailure = std::current_exception();
        return 0;
    }
}

int Transfer::onConnected(void* self, char*, char*, int, int) {
    ++static_cast<Transfer*>(self)->m_connects;
    return CURL_PREREQFUNC_OK;
}

} // namespace curlsession
