/*
 * Event-loop helpers for tests. waitUntil pumps events in 10 ms slices, with a 1 ms sleep between
 * checks, until its condition holds or the bound passes. runEventsFor and waitPastTimers are built
 * on it: the first with a condition that never holds, the second with a precise single-shot probe
 * timer. whenReady polls from a parentless 1 ms timer and runs its action once.
 */
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace testsupport {
bool waitUntil(const std::function<bool()>& done, int hangBoundMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < hangBoundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // The condition is checked again after the loop, so one that became true on the last pass
    // still reports success.
    return done();
}

void runEventsFor(int milliseconds) {
    waitUntil([] { return false; }, milliseconds);
}

void waitPastTimers(int milliseconds) {
    bool fired = false;
    QTimer probe;
    probe.setSingleShot(true);
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&fired] { fired = true; });
    probe.start(milliseconds);
    waitUntil([&fired] { return fired; });
}

void whenReady(QObject* context, std::function<bool()> ready, std::function<void()> action) {
    // Without a parent: the action may well delete context, and the timer must outlive its own slot.
    auto* poll = new QTimer;
    QObject::connect(
        poll, &QTimer::timeout,
        [poll, guard = QPointer<QObject>(context), ready = std::move(ready), action = std::move(action)] {
            // The timer keeps polling while context lives and ready() is false. Once context is
            // gone, the timer stops and deletes itself without running action.
            if (guard && !ready())
                return;
            poll->stop();
            if (guard)
                action();
            poll->deleteLater();
        });
    poll->start(1);
}

QString configHome() {
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}
} // namespace testsupport
