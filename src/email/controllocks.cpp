/*
 * Moves and sizes registered controls by how far the window has grown or shrunk from its design
 * size. add places a control at its design rectangle and stores it with its edge bits. apply works
 * out the width and height differences once and runs each control's two axes through placeOnAxis.
 */
#include "controllocks.h"

namespace {
/// One axis: the start and length for a growth of delta, given which ends are locked.
std::pair<int, int> placeOnAxis(int start, int length, int delta, bool nearLocked, bool farLocked) {
    // Both ends locked stretches by the growth, never below zero: a length of 30 with a delta of
    // -40 gives 0.
    if (nearLocked && farLocked)
        return {start, qMax(0, length + delta)};
    // Far end only: the control keeps its length and moves, so x 390 in a 600-wide design becomes
    // 490 at width 700.
    if (farLocked)
        return {start + delta, length};
    // Near end only, or no lock: the design place stands.
    return {start, length};
}
} // namespace

void ControlLocks::add(QWidget* control, const QRect& designGeometry, int edges) {
    control->setGeometry(designGeometry);
    m_controls.push_back({control, designGeometry, edges});
}

void ControlLocks::apply(QSize windowSize) const {
    const int dx = windowSize.width() - m_designSize.width();
    const int dy = windowSize.height() - m_designSize.height();
    for (const Locked& locked : m_controls) {
        // The QPointer turns null once its widget is deleted, and such entries are skipped.
        if (!locked.control)
            continue;
        const auto [x, w] = placeOnAxis(locked.design.x(), locked.design.width(), dx, locked.edges & Left,
                                        locked.edges & Right);
        const auto [y, h] = placeOnAxis(locked.design.y(), locked.design.height(), dy, locked.edges & Top,
                                        locked.edges & Bottom);
        locked.control->setGeometry(x, y, w, h);
    }
}
