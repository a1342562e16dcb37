// Letting events and cooperative threads run from wait loops.
#include "events.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "coopthread.h"

// A thread's failure is not the business of whoever happens to wait here: it goes to the event
// loop's failure handling instead of tearing down the wait loop.

namespace {
// Long enough to drain a burst of events, short enough that a wait loop stays responsive.
constexpr int kPassEventMs = 10;
} // namespace

void letEventsRun(int milliseconds) {
    if (CoopThread::onFiber()) {
        CoopThread::yieldNow();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Wakes the blocking wait below when the time is up and nothing else happens. Re-armed when it
    // fires early, so that the wait never outlives it.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const qint64 remaining = milliseconds - clock.elapsed();
        if (remaining > 0 && !deadline.isActive())
            deadline.start(static_cast<int>(remaining));
        QCoreApplication::processEvents(remaining > 0 ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                                      : QEventLoop::AllEvents);
        CoopThread::runSlice(CoopThread::FailureRoute::ViaEventLoop);
        if (clock.elapsed() >= milliseconds)
            return;
    }
}

void waitPass(bool withEvents) {
    if (CoopThread::onFiber()) {
        CoopThread::yieldNow();
        return;
    }
    if (withEvents)
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPassEventMs);
    CoopThread::runSlice(CoopThread::FailureRoute::ViaEventLoop);
}

void letWindowsRepaint() {
    if (CoopThread::onFiber())
        return;
    // Timers stay out as well: their handlers start requests and change the album as much as a
    // click does. Posted events still go through, since layout and repaint requests are posted.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    // The input held back stays queued, but the event loop looks at that queue only when woken: without
    // this it would wait for the next input event to arrive.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}
