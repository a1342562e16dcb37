#include "curlsession.h"

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <QFile>
#include <QLoggingCategory>

#include <openssl/pem.h>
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

// The certificates a handle trusts: curl's default bundle and folder plus what Config::caFile()
// held when the handle was made. Built once per content of that file and handed to every
// connection: parsing the system's bundle again for each one would cost milliseconds per spread
// picture.
struct Trust {
    QByteArray extra;         ///< the file's contents, as read
    bool extraLoaded = false; ///< whether they held a certificate
    Store store;
};

struct TrustRegistry {
    std::mutex mutex;
    std::shared_ptr<const Trust> current;
    // Each handle keeps the trust it was made with until it is cleaned up: its connection may
    // still be to come.
    std::unordered_map<CURL*, std::shared_ptr<const Trust>> inUse;
};

// Never destroyed: a handle may be cleaned up during the program's exit.
TrustRegistry& trustRegistry() {
    static auto* registry = new TrustRegistry;
    return *registry;
}

std::shared_ptr<const Trust> buildTrust(CURL* easy, const QByteArray& extra, const QString& extraFile) {
    auto trust = std::make_shared<Trust>();
    trust->extra = extra;
    trust->store.reset(X509_STORE_new());
    if (!trust->store)
        return nullptr;
    X509_STORE* store = trust->store.get();
    char* defaultFile = nullptr;
    char* defaultFolder = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CAINFO, &defaultFile);
    curl_easy_getinfo(easy, CURLINFO_CAPATH, &defaultFolder);
    loadInto(store, defaultFile, defaultFolder);
    if (!extra.isEmpty()) {
        const std::unique_ptr<BIO, decltype(&BIO_free)> in(
            BIO_new_mem_buf(extra.constData(), int(extra.size())), &BIO_free);
        STACK_OF(X509_INFO)* infos =
            in ? PEM_X509_INFO_read_bio(in.get(), nullptr, nullptr, nullptr) : nullptr;
        int added = 0;
        for (int i = 0; infos && i < sk_X509_INFO_num(infos); ++i) {
            X509_INFO* info = sk_X509_INFO_value(infos, i);
            if (info->x509 && X509_STORE_add_cert(store, info->x509) == 1)
                ++added;
        }
        sk_X509_INFO_pop_free(infos, X509_INFO_free);
        trust->extraLoaded = added > 0;
        if (added == 0)
            qCWarning(lcPlatform) << "no certificate in the extra certificate file" << extraFile;
    }
    // As curl sets up a store of its own: an intermediate in the bundle is trusted as such, and a
    // trusted certificate ends the chain.
    X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_TRUSTED_FIRST);
    return trust;
}

// The file is read for every handle: a certificate replaced at the same path counts as much as a
// new path.
std::shared_ptr<const Trust> currentTrust(CURL* easy) {
    const QString extraFile = Config::caFile();
    QByteArray extra;
    if (!extraFile.isEmpty()) {
        QFile file(extraFile);
        if (file.open(QIODevice::ReadOnly))
            extra = file.readAll();
        else
            qCWarning(lcPlatform) << "cannot read the extra certificate file" << extraFile;
    }
    TrustRegistry& registry = trustRegistry();
    const std::lock_guard lock(registry.mutex);
    if (!registry.current || registry.current->extra != extra) {
        if (auto fresh = buildTrust(easy, extra, extraFile))
            registry.current = std::move(fresh);
        else
            return nullptr;
    }
    return registry.current;
}

CURLcode useTrustStore(CURL*, void* sslContext, void* store) {
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
    return CURLE_OK;
}

void applyTrust(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    std::shared_ptr<const Trust> trust = currentTrust(easy);
    if (!trust)
        return;
    // curl loads nothing itself, nor keeps a store of its own across connections (it would hand
    // every later connection the first one's store), and each connection gets the store above.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    // curl reuses a connection or resumes a TLS session only for a handle whose certificate
    // settings match: with the extra certificates among them, neither skips the check against a
    // store that trusts otherwise. curl adds them to the store too, which holds them already.
    if (trust->extraLoaded) {
        curl_blob blob{const_cast<char*>(trust->extra.constData()), std::size_t(trust->extra.size()),
                       CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &useTrustStore);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, static_cast<void*>(trust->store.get()));
    TrustRegistry& registry = trustRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.inUse[easy] = std::move(trust);
}
} // namespace

void EasyDeleter::operator()(CURL* easy) const {
    curl_easy_cleanup(easy);
    TrustRegistry& registry = trustRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.inUse.erase(easy);
}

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
