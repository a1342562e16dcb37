/*
 * Runs one HTTP request without blocking, on a libcurl multi handle held by a private Impl. start
 * sets up the easy handle, adds it to the multi handle and starts a timer whose ticks call drive.
 * As bytes arrive, the write and header callbacks fill the owner's body and challenge flag. drive
 * records the status, any error text and finished once libcurl reports the transfer done. abort,
 * the destructor and each new start destroy the Impl, which stops the timer.
 */
#include "asynctransfer.h"

#include <cstring>

#include <QTimer>

#include "curlsession.h"

namespace {
// Short enough that a TLS handshake's round trips do not add up to a noticeable delay, long enough
// to cost nothing while the service thinks.
constexpr int kDriveMilliseconds = 5;

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// Header lines are not null-terminated, so only the prefix's length is compared, ignoring case: a
// 12-byte "http/1.1 200" matches "HTTP/".
bool startsWithIgnoringCase(const char* data, std::size_t size, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    return size >= length && strncasecmp(data, prefix, length) == 0;
}
} // namespace

// Each transfer drives its own multi handle from its own timer, so it never meets the blocking
// clients' transfers and needs nothing from them but the event loop they pump.
struct AsyncTransfer::Impl {
    explicit Impl(AsyncTransfer& owner) : owner(owner) {}
    ~Impl() {
        timer.stop();
        // Takes the easy handle off while both handles still exist; the members then go in reverse
        // order, the multi handle before the easy one.
        if (multi && easy)
            curl_multi_remove_handle(multi.get(), easy.get());
    }

    void drive();
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);

    AsyncTransfer& owner;
    curlsession::EasyHandle easy;
    MultiHandle multi;
    curlsession::HeaderList headers;
    QByteArray method;
    QByteArray url;
    QByteArray body;
    // Zeroed, so an empty first byte after a failure means libcurl left no message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QTimer timer;
};

void AsyncTransfer::Impl::drive() {
    int running = 0;
    curl_multi_perform(multi.get(), &running);
    int queued = 0;
    // The first CURLMSG_DONE ends the transfer, and the timer is stopped so drive is not called
    // again.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        timer.stop();
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        owner.m_status = int(status);
        const CURLcode result = message->data.result;
        if (result != CURLE_OK)
            owner.m_errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        owner.m_finished = true;
        // Removing the handle closes the connection; the outcome is kept on the owner.
        curl_multi_remove_handle(multi.get(), easy.get());
        return;
    }
}

std::size_t AsyncTransfer::Impl::onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    // Takes every chunk: returning less than size * count would make libcurl abort the transfer.
    impl->owner.m_body.append(data, qsizetype(size * count));
    return size * count;
}

std::size_t AsyncTransfer::Impl::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    const std::size_t length = size * count;
    // A new response (after a redirect or a 100 Continue) starts its headers afresh.
    if (startsWithIgnoringCase(data, length, "HTTP/"))
        impl->owner.m_challenged = false;
    else if (startsWithIgnoringCase(data, length, "WWW-Authenticate:"))
        impl->owner.m_challenged = true;
    return length;
}

AsyncTransfer::AsyncTransfer() = default;

AsyncTransfer::~AsyncTransfer() {
    abort();
}

bool AsyncTransfer::running() const {
    return m_impl && !m_finished;
}

void AsyncTransfer::abort() {
    m_impl.reset();
}

bool AsyncTransfer::start(const QByteArray& method, const QString& url, const QByteArray& body,
                          const QByteArray& contentType) {
    // A new start discards any earlier transfer before clearing its outcome.
    abort();
    m_finished = false;
    m_challenged = false;
    m_status = 0;
    m_errorText.clear();
    m_body.clear();

    auto impl = std::make_unique<Impl>(*this);
    impl->easy = curlsession::newEasyHandle();
    impl->multi.reset(impl->easy ? curl_multi_init() : nullptr);
    // An empty Expect: header keeps libcurl from sending Expect: 100-continue and waiting for a
    // reply before the body.
    impl->headers = curlsession::makeHeaderList({"Content-Type: " + contentType, "Expect:"});
    if (!impl->easy || !impl->multi || !impl->headers) {
        m_errorText = QStringLiteral("cannot start a transfer");
        m_finished = true;
        return false;
    }
    impl->method = method;
    impl->url = url.toUtf8();
    impl->body = body;
    CURL* easy = impl->easy.get();
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, impl->url.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, impl->headers.get());
    if (method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(impl->body.size()));
        // libcurl does not copy POSTFIELDS, so the body is kept on the Impl for the transfer's
        // life; the explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, impl->body.constData());
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, impl->method.constData());
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, impl.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, impl.get());
    if (curl_multi_add_handle(impl->multi.get(), easy) != CURLM_OK) {
        m_errorText = QStringLiteral("cannot start a transfer");
        m_finished = true;
        return false;
    }
    Impl* raw = impl.get();
    impl->timer.setInterval(kDriveMilliseconds);
    // The timer is a member of the Impl, so the connection and the raw pointer end together.
    QObject::connect(&impl->timer, &QTimer::timeout, [raw] { raw->drive(); });
    impl->timer.start();
    m_impl = std::move(impl);
    // Drives once right away, so the transfer begins before the first tick.
    m_impl->drive();
    return true;
}
