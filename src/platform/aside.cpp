// Work on a worker thread, waited for in passes.
#include "aside.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "coopthread.h"
#include "events.h"

namespace {
// Off a fiber nothing else paces the wait, so it sleeps this long for the job between passes. On a
// fiber the main thread paces it, and is free meanwhile.
constexpr auto kMainThreadWait = std::chrono::milliseconds(1);

struct Job {
    std::function<void(const std::atomic<bool>&)> work;
    std::atomic<bool> abandoned{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
};

/// Marks the job abandoned when the wait is left early, by a kill unwinding the waiting thread.
class AbandonOnExit final {
public:
    explicit AbandonOnExit(Job& job) : m_job(job) {}
    ~AbandonOnExit() { m_job.abandoned = true; }
    AbandonOnExit(const AbandonOnExit&) = delete;
    AbandonOnExit& operator=(const AbandonOnExit&) = delete;

private:
    Job& m_job;
};

/// The workers: one for the job at hand and one for a job that was abandoned and has not seen it
/// yet. Few threads, so that freeing memory does not have to stop many of them, and the one that
/// works keeps its caches warm. The application waits for them before it goes away.
QThreadPool& workers() {
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
    }
    return *pool;
}
} // namespace

void runAside(std::function<void(const std::atomic<bool>& abandoned)> work) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    workers().start([job] {
        try {
            job->work(job->abandoned);
        } catch (...) {
            job->failure = std::current_exception();
        }
        // What the work captured goes here, on the worker, whoever waits.
        job->work = nullptr;
        {
            const std::lock_guard lock(job->mutex);
            job->done = true;
        }
        job->ended.notify_all();
        // The waiter may be a cooperative thread, which runs again when the main thread next gives
        // out slices: that should be now, not at the next idle tick.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { CoopThread::runSlice(CoopThread::FailureRoute::ViaEventLoop); },
                Qt::QueuedConnection);
    });

    const AbandonOnExit abandonOnExit(*job);
    for (;;) {
        {
            std::unique_lock lock(job->mutex);
            if (!CoopThread::onFiber())
                job->ended.wait_for(lock, kMainThreadWait, [&] { return job->done; });
            if (job->done)
                break;
        }
        waitPass(false);
    }
    if (job->failure)
        std::rethrow_exception(job->failure);
}
