#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "form.h"

/// The classic blocking HTTP client: one HTTP/1.0 form POST at a time per call, waiting with an
/// inactivity timeout while (with yield on) the event loop and the cooperative threads keep running;
/// with yield off only the windows repaint meanwhile.
/// Each post uses its own transfer, so a post started re-entrantly from an event handler does not
/// disturb the one it interrupted.
class FormClient final {
public:
    FormClient();
    ~FormClient();
    FormClient(const FormClient&) = delete;
    FormClient& operator=(const FormClient&) = delete;

    void setFormData(const Form& form);
    void setYield(bool yield) { m_yield = yield; }
    bool yield() const { return m_yield; }
    /// With yield off, whether the windows still repaint while a post waits (they do unless told
    /// otherwise). Off, nothing at all runs meanwhile: no paint and no posted event.
    void setRepaintWindows(bool repaint) { m_repaintWindows = repaint; }

    /// Posts the form to url and returns the reply body as received: empty when none arrived, the
    /// part that did after a timeout. The deadline is timeoutSeconds after the start and moves whenever body
    /// bytes arrive or the connection opens or closes; below 1 means no deadline.
    QByteArray post(const QString& url, int timeoutSeconds);

    /// Aborts whatever this client has in flight, nested posts included; each returns what it had
    /// received. The client can post again afterwards.
    void close();

    /// Whether the last post ended because its deadline passed.
    bool timedOut() const { return m_timedOut; }

    /// How the last post's reply ended: whole, or cut off (shorter than its Content-Length, or
    /// ended by a dropped connection or the deadline part-way). A reply that never began counts
    /// as whole and empty.
    bool replyCut() const { return m_replyCut; }
    /// The HTTP status of the last post's reply; 0 when no status line arrived.
    long httpStatus() const { return m_httpStatus; }
    /// Why the last post reached no server, in curl's words: the host's name did not resolve or the
    /// connection was refused. Empty when a connection was made, or the deadline ended the wait.
    QString unreachable() const { return m_unreachable; }

    /// Counts the calls to close(): a caller that saw it change while it posted or waited knows
    /// that its request was abandoned on purpose.
    unsigned closeCount() const { return m_closeGeneration; }

    /// While the hook answers true, every post of this client, in flight or started later, ends at
    /// once with what it has: for an owner that is going away and wants none of its requests to
    /// wait any more, however its handlers go on.
    void setAbandonHook(std::function<bool()> hook) { m_abandonHook = std::move(hook); }
    bool abandonedByOwner() const { return m_abandonHook && m_abandonHook(); }

private:
    QByteArray m_body;
    bool m_yield = true;
    bool m_repaintWindows = true;
    bool m_timedOut = false;
    bool m_replyCut = false;
    long m_httpStatus = 0;
    QString m_unreachable;
    unsigned m_closeGeneration = 0;
    std::function<bool()> m_abandonHook;
};

/// How the empty-reply wait passes its time.
enum class ReplyWaitMode {
    EventLoop,    ///< pump events every 10 ms: the interface stays responsive
    WithoutInput, ///< the windows repaint and the cooperative threads run, but user input waits
                  ///< and no timer fires, so nobody acts on what the wait is about
};

/// The wait that follows some posts: when reply is empty, wait up to timeoutSeconds. The reply is
/// not read again, so an empty reply stays empty; this only delays the caller's failure handling.
/// The wait ends early once abandoned says so.
void emptyReplyWait(const QByteArray& reply, int timeoutSeconds, ReplyWaitMode mode,
                    const std::function<bool()>& abandoned = {});

/// How many empty-reply waits have started since the program did (one after a reply returns at once
/// and does not count): tests tell a wait from none by it, without timing one.
quint64 emptyReplyWaitsStarted();
