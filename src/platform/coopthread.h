#pragma once

#include <functional>
#include <memory>

/// A cooperative thread: its body runs on a fiber on the GUI thread, and control changes hands only
/// at yield points, so the main thread and the threads share state without locks. Killing a thread
/// takes effect at its next yield, where its stack is unwound. A failure escaping the body is thrown
/// on the main thread by whatever gave the thread its slice.
class CoopThread final {
public:
    /// NotRunning before run() and after the body ended; Running while its code executes; Waiting
    /// while it is parked at a yield (or has not had its first slice yet).
    enum class State { Running, Waiting, Suspended, Sleeping, NotRunning };

    CoopThread();
    /// A parked thread is unwound here (as by kill()); one destroyed from its own code ends at its
    /// next yield.
    ~CoopThread();
    CoopThread(const CoopThread&) = delete;
    CoopThread& operator=(const CoopThread&) = delete;

    /// The body; run() takes a copy, so changing it affects only the next run.
    std::function<void()> Run;

    /// Starts the body on a fresh fiber at the next slice; does nothing while the thread is already
    /// running or has no body.
    void run();
    /// Stops the thread: at once when it has not had its first slice; when parked at a yield, by
    /// unwinding its stack from that yield before kill() returns; when called from the thread's own
    /// code, at its next yield. A failure other than the kill that escapes the unwinding is
    /// rethrown from here.
    void kill();
    State state() const;
    int priority() const { return m_priority; }
    /// Higher priorities get their slice first in each round.
    void setPriority(int priority) { m_priority = priority; }

    /// On a fiber, hands control back to the context that gave it its slice (the main thread, as a
    /// rule) until its next slice; a killed thread unwinds from here. On the main thread it gives
    /// each runnable thread one slice instead.
    static void yieldNow();
    /// True while code runs on a cooperative thread's fiber.
    static bool onFiber();
    /// Where a failure that ends a thread during runSlice() goes.
    enum class FailureRoute {
        Rethrow,     ///< thrown from runSlice() itself, to its caller
        ViaEventLoop ///< thrown soon from a timer event, so that wait loops are not torn down by it
    };
    /// Gives each runnable thread one slice (higher priority first); only from the main thread,
    /// on a fiber it yields instead.
    static void runSlice(FailureRoute route = FailureRoute::Rethrow);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    int m_priority = 5;
};
