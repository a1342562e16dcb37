#include "curlsession.h"

#include <array>
#include <chrono>
#include <mutex>

#include <QFile>
#include <QLoggingCategory>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "config.h"
#include "events.h"

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace curlsession {
namespace {
// How long one pass may work the transfers before the others get their turn.
constexpr auto kPassTime = std::chrono::milliseconds(10);

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ShareDeleter {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
struct StoreDeleter {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using Store = std::unique_ptr<X509_STORE, StoreDeleter>;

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

std::array<std::mutex, CURL_LOCK_DATA_LAST>& shareLocks() {
    static std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    return locks;
}

// TLS sessions are shared by every transfer, so that each spread picture resumes the session of
// the one before instead of a full handshake.
CURLSH* sharedSessions() {
    ensureGlobalInit();
    static const std::unique_ptr<CURLSH, ShareDeleter> share = [] {
        std::unique_ptr<CURLSH, ShareDeleter> made(curl_share_init());
        if (!made)
            return made;
        curl_share_setopt(
            made.get(), CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void*) {
                shareLocks()[std::size_t(data)].lock();
            });
        curl_share_setopt(
            made.get(), CURLSHOPT_UNLOCKFUNC,
            +[](CURL*, curl_lock_data data, void*) { shareLocks()[std::size_t(data)].unlock(); });
        curl_share_setopt(made.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        return made;
    }();
    return share.get();
}

/// Adds what a bundle file or a hashed folder holds; false when nothing could be read.
bool loadInto(X509_STORE* store, const char* file, const char* folder) {
    bool loaded = false;
    if (file && *file)
        loaded = X509_STORE_load_file(store, file) == 1;
    if (folder && *folder)
        loaded = X509_STORE_load_path(store, folder) == 1 || loaded;
    return loaded;
}

// The certificates we trust: curl's default bundle and folder plus Config::caFile(). Built once per
// extra file and handed to every connection: parsing the system's bundle again for each one would
// cost milliseconds per spread picture.
X509_STORE* trustStore(CURL* easy) {
    static std::mutex mutex;
    static QString builtFor;
    static Store store;
    const std::lock_guard lock(mutex);
    const QString extraFile = Config::caFile();
    if (store && extraFile == builtFor)
        return store.get();

    Store fresh(X509_STORE_new());
    if (!fresh)
        return nullptr;
    char* defaultFile = nullptr;
    char* defaultFolder = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CAINFO, &defaultFile);
    curl_easy_getinfo(easy, CURLINFO_CAPATH, &defaultFolder);
    loadInto(fresh.get(), defaultFile, defaultFolder);
    if (!extraFile.isEmpty() && !loadInto(fresh.get(), QFile::encodeName(extraFile).constData(), nullptr))
        qCWarning(lcPlatform) << "cannot read the extra certificate file" << extraFile;
    // As curl sets up a store of its own: an intermediate in the bundle is trusted as such, and a
    // trusted certificate ends the chain.
    X509_STORE_set_flags(fresh.get(), X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_TRUSTED_FIRST);
    // Connections made with the old store keep their own reference to it.
    store = std::move(fresh);
    builtFor = extraFile;
    return store.get();
}

CURLcode useTrustStore(CURL*, void* sslContext, void* store) {
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
    return CURLE_OK;
}

void applyTrust(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    X509_STORE* store = trustStore(easy);
    if (!store)
        return;
    // curl loads nothing itself, and each connection gets the store built above.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &useTrustStore);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, static_cast<void*>(store));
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
    if (CURLSH* share = sharedSessions())
        curl_easy_setopt(e, CURLOPT_SHARE, share);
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
        // One pass works the transfers for up to kPassTime, waking as soon as a socket is ready:
        // a reply that is streaming in is read in one pass, not one block per turn of the others.
        const auto passEnd = Clock::now() + kPassTime;
        for (;;) {
            int running = 0;
            curl_multi_perform(multi, &running);
            collectFinished();
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(passEnd - Clock::now());
            if (m_done || left.count() <= 0)
                break;
            curl_multi_poll(multi, nullptr, 0, int(left.count()), nullptr);
        }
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
        // A nested pass may have finished this transfer meanwhile.
        collectFinished();
        if (m_done)
            break;
    }
    detach();
    if (m_sinkFailure)
        std::rethrow_exception(m_sinkFailure);
    return end;
}

Transfer::End Transfer::runHere(const std::function<bool()>& abandoned) {
    if (!m_easy) {
        m_result = CURLE_FAILED_INIT;
        return End::Completed;
    }
    CURL* e = m_easy.get();
    if (abandoned) {
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &abandoned);
        curl_easy_setopt(
            e, CURLOPT_XFERINFOFUNCTION,
            +[](void* check, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                return (*static_cast<const std::function<bool()>*>(check))() ? 1 : 0;
            });
    }
    m_result = curl_easy_perform(e);
    m_done = true;
    // The check lives on the caller's stack only while this runs.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, nullptr);
    if (m_sinkFailure)
        std::rethrow_exception(m_sinkFailure);
    return m_result == CURLE_ABORTED_BY_CALLBACK ? End::Aborted : End::Completed;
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
        if (transfer->m_body.isEmpty())
            transfer->reserveForBody();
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

void Transfer::reserveForBody() {
    // The body is kept as it is (a spread picture keeps its bytes), so it is given its announced
    // size at once rather than grown, and copied, in steps with room to spare.
    constexpr curl_off_t kMaxReserve = 64 * 1024 * 1024;
    curl_off_t announced = -1;
    if (curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced > 0 && announced <= kMaxReserve)
        m_body.reserve(qsizetype(announced));
}

int Transfer::onConnected(void* self, char*, char*, int, int) {
    ++static_cast<Transfer*>(self)->m_connects;
    return CURL_PREREQFUNC_OK;
}

} // namespace curlsession
