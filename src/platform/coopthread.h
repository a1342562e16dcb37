#pragma once

#include <functional>
#include <memory>

/// A cooperative thread: its body runs on a fiber on the GUI thread, and control changes hands only
/// at yield points, so the main thread and the threads share state without locks. Killing a thread
/// takes effect at its next yield, where its stack is unwound.
class CoopThread final {
public:
    enum class State { Running, Waiting, Suspended, Sleeping, NotRunning };

    CoopThread();
    ~CoopThread();
    CoopThread(const CoopThread&) = delete;
    CoopThread& operator=(const CoopThread&) = delete;

    /// The body; set before run().
    std::function<void()> Run;

    /// Starts the body on a fresh fiber; does nothing while the thread is already running.
    void run();
    /// Stops the thread: at once when it has not started its slice yet, else at its next yield.
    /// Calling it from the thread itself unwinds at the next yield as well.
    void kill();
    State state() const;
    int priority() const { return m_priority; }
    /// Higher priorities get their slice first in each round.
    void setPriority(int priority) { m_priority = priority; }

    /// Switches from the current fiber back to the main thread (no-op on the main thread, where
    /// it gives each runnable fiber one slice instead).
    static void yieldNow();
    /// True while code runs on a cooperative thread's fiber.
    static bool onFiber();
    /// Gives each runnable thread one slice; only from the main thread.
    static void runSlice();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    int m_priority = 5;
};
