// The framework's timer on top of QTimer.
#include "timer.h"

#include <algorithm>

Timer::Timer(QObject* parent) : QObject(parent) {
    m_timer.setInterval(m_period);
    connect(&m_timer, &QTimer::timeout, this, &Timer::fire);
}

void Timer::setMode(Mode mode) {
    m_mode = mode;
    if (mode == Mode::Off) {
        m_timer.stop();
        return;
    }
    m_timer.setSingleShot(mode == Mode::Single);
    m_timer.start(m_period);
}

void Timer::setPeriod(int milliseconds) {
    m_period = std::max(milliseconds, 0);
    m_timer.setInterval(m_period);
    // A new period counts from now, as when the mode is set.
    if (m_mode != Mode::Off)
        m_timer.start(m_period);
}

void Timer::fire() {
    // Off before the handler runs, so that the handler can arm the timer again.
    if (m_mode == Mode::Single)
        m_mode = Mode::Off;
    emit Action();
}
