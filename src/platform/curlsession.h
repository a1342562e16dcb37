#pragma once
// Shared libcurl set-up for the form client and the download client: global init, the common
// settings of every easy handle (trust, shared TLS sessions, no proxy), and the wait in passes on
// one multi handle.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>

#include <curl/curl.h>

namespace curlsession {

struct EasyDeleter {
    /// Also lets go of the trust the handle was made with.
    void operator()(CURL* easy) const;
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

/// A fresh easy handle with the settings every transfer of ours shares: certificate checks on,
/// trusting the system's CAs plus Config::caFile(), and no proxy taken from the environment.
/// Null only when curl itself cannot allocate one.
EasyHandle newEasyHandle();

/// The lines as a curl header list; null for an empty list.
HeaderList makeHeaderList(const QList<QByteArray>& lines);

/// How a wait in passes should behave.
struct PassWait {
    /// Inactivity limit: the deadline is this far ahead of the last activity; below 1 none.
    int inactivitySeconds = 0;
    /// Whether each pass also processes pending Qt events.
    bool withEvents = false;
    /// Whether each pass lets the cooperative threads run; off freezes everything but this wait.
    bool letOthersRun = true;
    /// Whether a pass without events still lets the windows repaint (letWindowsRepaint).
    bool repaintWindows = false;
    /// Checked after each pass; true ends the wait.
    std::function<bool()> aborted;
};

/// One transfer on the shared multi handle. Whatever drives the multi handle (this transfer's wait
/// or a nested one) moves it along, so a post started from an event handler during another
/// post's wait keeps the interrupted one alive. Not movable: curl holds pointers to it.
class Transfer final {
public:
    enum class End { Completed, TimedOut, Aborted };
    /// Receives each block of the body; returns false to fail the transfer. What it throws
    /// ends the transfer and comes out of run().
    using Sink = std::function<bool(const char* data, std::size_t size)>;

    explicit Transfer(EasyHandle easy);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* easy() const { return m_easy.get(); }
    /// Sends the body to sink instead of collecting it in body().
    void setSink(Sink sink) { m_sink = std::move(sink); }

    /// Runs the transfer to its end. Each pass works curl for at most about 10 ms, waking whenever
    /// a socket is ready, and ends early when the transfer does; then it moves the deadline when
    /// body bytes arrived or the connection opened since the last pass (writing the request does
    /// not count), calls waitPass(wait.withEvents) and, without events, letWindowsRepaint() when
    /// wait.repaintWindows.
    End run(const PassWait& wait);

    /// Runs the transfer to its end on the calling OS thread, in curl's own blocking perform and
    /// without the shared multi handle: for a worker thread. abandoned, asked about once a second
    /// and whenever data moves, ends it early (End::Aborted).
    End runHere(const std::function<bool()>& abandoned);

    const QByteArray& body() const { return m_body; }
    /// curl's result once completed; CURLE_OK otherwise.
    CURLcode result() const { return m_result; }
    long httpStatus() const;

private:
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);
    static int onConnected(void* self, char*, char*, int, int);
    /// Reads curl's finished-transfer messages into the transfers they belong to.
    static void collectFinished();
    void detach();
    void reserveForBody();

    EasyHandle m_easy;
    Sink m_sink;
    QByteArray m_body;
    bool m_attached = false;
    bool m_done = false;
    CURLcode m_result = CURLE_OK;
    // Activity counters, compared between passes.
    long long m_bodyBytes = 0;
    int m_connects = 0;
    // A failure thrown by the sink is held here while curl unwinds, then thrown again by run().
    std::exception_ptr m_sinkFailure;
};

} // namespace curlsession
