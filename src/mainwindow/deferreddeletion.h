#pragma once

#include <functional>

#include <QEvent>
#include <QObject>
#include <QPointer>

/// Keeps a window alive while one of its own handlers waits with the event loop running: a close
/// of a window that deletes itself on close, or a deleteLater, then takes effect once the last such
/// handler has returned, instead of pulling the window out from under it.
class DeletionDeferral {
public:
    explicit DeletionDeferral(QObject* owner) : m_owner(owner) {}
    DeletionDeferral(const DeletionDeferral&) = delete;
    DeletionDeferral& operator=(const DeletionDeferral&) = delete;

    /// Held by a handler for as long as it may wait; handlers may nest.
    class Hold {
    public:
        explicit Hold(DeletionDeferral& deferral) : m_deferral(deferral) { ++m_deferral.m_depth; }
        ~Hold() { m_deferral.leave(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        DeletionDeferral& m_deferral;
    };

    [[nodiscard]] Hold hold() { return Hold(*this); }

    /// For the owner's event(): true when the event was a deletion put off until the handlers
    /// return.
    bool postpone(const QEvent* event) {
        if (event->type() != QEvent::DeferredDelete || m_depth == 0)
            return false;
        m_deletionPending = true;
        return true;
    }

    bool waiting() const { return m_depth > 0; }

    /// Runs once the last waiting handler has returned, before a put-off deletion takes place.
    std::function<void()> whenIdle;

private:
    void leave() {
        if (--m_depth > 0)
            return;
        if (whenIdle)
            whenIdle();
        if (m_depth > 0 || !m_deletionPending)
            return;
        m_deletionPending = false;
        (new DeletionCarrier(m_owner))->deleteLater();
    }

    // Qt merges a deleteLater() into one it believes still queued: after the first was delivered
    // and put off here, a second one is dropped whenever other events for the owner are queued. A
    // fresh object carries the deletion instead, under the same event-loop rules.
    class DeletionCarrier final : public QObject {
    public:
        explicit DeletionCarrier(QObject* owner) : m_owner(owner) {}
        ~DeletionCarrier() override { delete m_owner.data(); }

    private:
        QPointer<QObject> m_owner;
    };

    QObject* m_owner;
    int m_depth = 0;
    bool m_deletionPending = false;
};
