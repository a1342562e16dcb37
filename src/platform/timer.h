#pragma once

#include <QObject>
#include <QTimer>

/// The framework's timer: off, fire once, or fire repeatedly every period milliseconds.
class Timer final : public QObject {
    Q_OBJECT
public:
    enum class Mode { Off, Single, Multiple };

    explicit Timer(QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    /// Setting a mode other than Off (re)starts the period.
    void setMode(Mode mode);
    int period() const { return m_period; }
    void setPeriod(int milliseconds);

signals:
    void Action();

private:
    void fire();

    QTimer m_timer;
    Mode m_mode = Mode::Off;
    int m_period = 1000;
};
