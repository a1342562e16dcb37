#pragma once

#include <vector>

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

/// Keeps controls at their distances to the window edges they are locked to, as the window is
/// resized: a control locked to two opposite edges stretches, one locked only to the right or
/// bottom edge follows it. Positions are those of the window's design size.
class ControlLocks final {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    explicit ControlLocks(QSize designSize) : m_designSize(designSize) {}

    /// Places the control at its design geometry and remembers its locks.
    void add(QWidget* control, const QRect& designGeometry, int edges);

    /// Moves and sizes every control for the window's new size.
    void apply(QSize windowSize) const;

private:
    struct Locked {
        QPointer<QWidget> control;
        QRect design;
        int edges;
    };
    QSize m_designSize;
    std::vector<Locked> m_controls;
};
