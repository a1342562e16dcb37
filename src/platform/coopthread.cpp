// Cooperative threads on Boost.Context fibers: scheduling, switching, killing, failure hand-over.
#include "coopthread.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <cxxabi.h>

#if defined(__SANITIZE_ADDRESS__)
#define VELBO_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELBO_FIBER_ASAN 1
#endif
#endif
#ifdef VELBO_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace ctx = boost::context;

namespace {

#ifdef VELBO_FIBER_ASAN
// Instrumented frames are bigger; the stack is only address space until it is touched.
constexpr std::size_t kStackBytes = 4 * 1024 * 1024;
#else
constexpr std::size_t kStackBytes = 1024 * 1024;
#endif
// How often the event loop hands the threads a slice while it has nothing else to do.
constexpr int kIdleSliceMs = 1;

// The C++ runtime keeps its "exceptions being handled" list per OS thread. Each fiber gets its own
// copy, swapped at every switch, so that yielding inside a catch block or while a kill unwinds
// cannot mix up another context's exceptions (and std::uncaught_exceptions() stays per fiber).
#if defined(__GLIBCXX__) && !defined(__ARM_EABI_UNWINDER__)
struct EhState {
    void* caughtExceptions = nullptr;
    unsigned int uncaughtExceptions = 0;
};
EhState& threadEhState() {
    return *reinterpret_cast<EhState*>(abi::__cxa_get_globals());
}
#define VELBO_FIBER_EH_SWAP 1
#else
struct EhState {};
#endif

/// What a context (the main one or a fiber) keeps while another runs.
struct SwitchState {
    EhState eh;
    void* fakeStack = nullptr;
    const void* stackBottom = nullptr;
    std::size_t stackSize = 0;
};

/// Thrown at a yield point of a killed thread; not a std::exception so that a body's ordinary
/// handlers let it pass.
struct KillUnwind {};

} // namespace

struct CoopThread::Impl {
    CoopThread* owner = nullptr; // null once the owner is gone while the thread still runs
    std::function<void()> body;
    ctx::fiber fiber;  // the parked thread; empty while it runs and before its first slice
    ctx::fiber caller; // seen from the thread: the context that resumed it
    SwitchState switchState;
    SwitchState* resumer = nullptr;
    bool started = false; // run() was called and the body has not ended
    bool entered = false; // the fiber exists
    bool killRequested = false;
    std::exception_ptr error;
    int orphanPriority = 0;

    int priority() const { return owner ? owner->priority() : orphanPriority; }
    bool parked() const { return started && entered && fiber; }
    bool active() const { return started && entered && !fiber; }
};

namespace {

using Impl = CoopThread::Impl;

/// Everything the scheduler shares; never destroyed, so that threads living in static objects can
/// still end cleanly at exit.
struct Scheduler {
    SwitchState mainState;
    Impl* current = nullptr;    // the thread whose code runs now; null on the main context
    std::vector<Impl*> threads; // started and not ended, in the order they were started
    std::vector<std::unique_ptr<Impl>> orphans;
    std::vector<std::exception_ptr> pendingErrors; // failures that surfaced where they could not be thrown
    QPointer<QTimer> idleTimer;
};

Scheduler& scheduler() {
    static auto* instance = new Scheduler;
    return *instance;
}

SwitchState& stateOf(Impl* thread) {
    return thread ? thread->switchState : scheduler().mainState;
}

bool isRegistered(const Impl* thread) {
    const auto& threads = scheduler().threads;
    return std::find(threads.begin(), threads.end(), thread) != threads.end();
}

// Called on the context that hands over control, right before the switch.
void leave(SwitchState& from, SwitchState& to, bool forGood) {
#ifdef VELBO_FIBER_EH_SWAP
    if (!forGood)
        from.eh = threadEhState();
    threadEhState() = to.eh;
#endif
#ifdef VELBO_FIBER_ASAN
    __sanitizer_start_switch_fiber(forGood ? nullptr : &from.fakeStack, to.stackBottom, to.stackSize);
#else
    (void)from;
    (void)to;
    (void)forGood;
#endif
}

// Called on the context that receives control, right after the switch; `from`, when given, learns
// its stack bounds (the main context's are not known otherwise).
void arrive(SwitchState& here, SwitchState* from) {
#ifdef VELBO_FIBER_ASAN
    __sanitizer_finish_switch_fiber(here.fakeStack, from ? &from->stackBottom : nullptr,
                                    from ? &from->stackSize : nullptr);
#else
    (void)here;
    (void)from;
#endif
}

/// Allocates fiber stacks and tells the switch annotations where they are.
struct AnnotatedStack {
    explicit AnnotatedStack(SwitchState* state) : inner(kStackBytes), state(state) {}

    ctx::protected_fixedsize_stack inner;
    SwitchState* state;

    ctx::stack_context allocate() {
        ctx::stack_context stack = inner.allocate();
        state->stackBottom = static_cast<char*>(stack.sp) - stack.size;
        state->stackSize = stack.size;
        return stack;
    }
    void deallocate(ctx::stack_context& stack) noexcept { inner.deallocate(stack); }
};

void throwIfKilled(Impl* thread) {
    // While the kill's unwinding is under way a destructor may yield; throwing again there would
    // end the program.
    if (thread->killRequested && std::uncaught_exceptions() == 0)
        throw KillUnwind{};
}

void runBody(Impl* thread) {
    try {
        throwIfKilled(thread);
        thread->body();
    } catch (const KillUnwind&) {
    } catch (...) {
        thread->error = std::current_exception();
    }
}

ctx::fiber makeFiber(Impl* thread) {
    return ctx::fiber(std::allocator_arg, AnnotatedStack(&thread->switchState),
                      [thread](ctx::fiber&& caller) {
                          arrive(thread->switchState, thread->resumer);
                          thread->caller = std::move(caller);
                          runBody(thread);
                          leave(thread->switchState, *thread->resumer, true);
                          return std::move(thread->caller);
                      });
}

void forget(Impl* thread) {
    auto& threads = scheduler().threads;
    threads.erase(std::remove(threads.begin(), threads.end(), thread), threads.end());
}

/// Takes an ended thread off the books; returns the failure that ended it, if any.
std::exception_ptr finish(Impl* thread) {
    forget(thread);
    thread->started = false;
    thread->entered = false;
    thread->killRequested = false;
    thread->body = nullptr;
    std::exception_ptr error = std::exchange(thread->error, {});
    if (!thread->owner) {
        auto& orphans = scheduler().orphans;
        orphans.erase(std::remove_if(orphans.begin(), orphans.end(),
                                     [thread](const auto& orphan) { return orphan.get() == thread; }),
                      orphans.end());
    }
    return error;
}

/// Gives a parked or fresh thread control until it yields or ends. Works from the main context and
/// from another thread (which then waits, active, until control comes back).
std::exception_ptr resumeOnce(Impl* thread) {
    Scheduler& s = scheduler();
    Impl* const from = s.current;
    SwitchState& fromState = stateOf(from);
    thread->resumer = &fromState;
    if (!thread->entered) {
        thread->entered = true;
        thread->fiber = makeFiber(thread);
    }
    s.current = thread;
    leave(fromState, thread->switchState, false);
    thread->fiber = std::move(thread->fiber).resume();
    arrive(fromState, nullptr);
    s.current = from;
    if (thread->fiber)
        return {};
    return finish(thread);
}

/// Resumes a killed, parked thread until its stack has unwound.
std::exception_ptr unwind(Impl* thread) {
    std::exception_ptr first;
    // A destructor on the unwinding stack may yield, so one resume may not be enough.
    while (isRegistered(thread) && thread->parked()) {
        std::exception_ptr error = resumeOnce(thread);
        if (error && !first)
            first = error;
    }
    return first;
}

void onIdleTick() {
    Scheduler& s = scheduler();
    if (s.current)
        return;
    if (s.threads.empty() && s.pendingErrors.empty()) {
        s.idleTimer->stop();
        return;
    }
    CoopThread::runSlice();
}

void wakeIdleTimer() {
    Scheduler& s = scheduler();
    if (!s.idleTimer) {
        auto* app = QCoreApplication::instance();
        if (!app)
            return;
        s.idleTimer = new QTimer(app);
        s.idleTimer->setInterval(kIdleSliceMs);
        QObject::connect(s.idleTimer, &QTimer::timeout, s.idleTimer, &onIdleTick);
    }
    if (!s.idleTimer->isActive())
        s.idleTimer->start();
}

void parkCurrent(Impl* thread) {
    leave(thread->switchState, *thread->resumer, false);
    thread->caller = std::move(thread->caller).resume();
    arrive(thread->switchState, thread->resumer);
}

} // namespace

CoopThread::CoopThread() : m_impl(std::make_unique<Impl>()) {
    m_impl->owner = this;
}

CoopThread::~CoopThread() {
    Impl* thread = m_impl.get();
    if (!thread->started)
        return;
    if (!thread->entered) {
        finish(thread);
        return;
    }
    thread->killRequested = true;
    if (thread->active()) {
        // Its stack is in use right now (it may be the caller): it ends at its next yield and is
        // cleaned up by whoever resumed it.
        thread->orphanPriority = m_priority;
        thread->owner = nullptr;
        scheduler().orphans.push_back(std::move(m_impl));
        return;
    }
    if (std::exception_ptr error = unwind(thread)) {
        scheduler().pendingErrors.push_back(error);
        wakeIdleTimer();
    }
}

void CoopThread::run() {
    Impl* thread = m_impl.get();
    if (thread->started || !Run)
        return;
    thread->body = Run;
    thread->started = true;
    thread->killRequested = false;
    thread->error = nullptr;
    scheduler().threads.push_back(thread);
    wakeIdleTimer();
}

void CoopThread::kill() {
    Impl* thread = m_impl.get();
    if (!thread->started)
        return;
    if (!thread->entered) {
        finish(thread);
        return;
    }
    thread->killRequested = true;
    if (!thread->parked())
        return; // running: it unwinds at its next yield
    if (std::exception_ptr error = unwind(thread))
        std::rethrow_exception(error);
}

CoopThread::State CoopThread::state() const {
    if (!m_impl->started)
        return State::NotRunning;
    return m_impl->active() ? State::Running : State::Waiting;
}

void CoopThread::yieldNow() {
    Impl* thread = scheduler().current;
    if (!thread) {
        runSlice();
        return;
    }
    throwIfKilled(thread);
    parkCurrent(thread);
    throwIfKilled(thread);
}

bool CoopThread::onFiber() {
    return scheduler().current != nullptr;
}

void CoopThread::runSlice(FailureRoute route) {
    Scheduler& s = scheduler();
    if (s.current) {
        yieldNow();
        return;
    }
    if (route == FailureRoute::Rethrow && !s.pendingErrors.empty()) {
        std::exception_ptr error = s.pendingErrors.front();
        s.pendingErrors.erase(s.pendingErrors.begin());
        std::rethrow_exception(error);
    }
    std::vector<Impl*> round = s.threads;
    std::stable_sort(round.begin(), round.end(),
                     [](const Impl* a, const Impl* b) { return a->priority() > b->priority(); });
    for (Impl* thread : round) {
        // An earlier slice of this round may have killed or destroyed it.
        if (!isRegistered(thread) || thread->active())
            continue;
        std::exception_ptr error = resumeOnce(thread);
        if (!error)
            continue;
        if (route == FailureRoute::Rethrow)
            std::rethrow_exception(error);
        s.pendingErrors.push_back(error);
        wakeIdleTimer();
    }
}
