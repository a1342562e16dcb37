#include "testsupport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
RefusingPort::RefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    if (m_socket >= 0)
        ::close(m_socket);
}

QString RefusingPort::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}
} // namespace testsupport
