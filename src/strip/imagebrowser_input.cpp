// The spread strip's keys and mouse: selection, the delete keys and the start of a reorder drag.
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "imagebrowser.h"
#include "moduleimage.h"
#include "system.h"

namespace {
/// The drag picture's opacity: the mid-grey mask 888888 lets about half of it through.
constexpr double dragImageOpacity = 0x88 / 255.0;
} // namespace

// Moves the selection one cell, without ClearSelection. At either end it beeps and still returns
// true, so the key is used up. It returns false only with no selection, which lets the arrow reach
// the parent.
bool ImageBrowser::moveSelection(int step) {
    const int i = SelectedCell();
    if (i < 0)
        return false;
    const int next = i + step;
    if (next < 0 || next >= cells.size()) {
        beep();
        return true;
    }
    cells[i]->selected = false;
    cells[next]->selected = true;
    emit CellSelected(cells[next]);
    // The host's handler may have emptied the strip meanwhile.
    if (next < cells.size())
        scrollToImage(cells[next], next);
    return true;
}

// Backspace and Delete only emit spreadDeleted. The cell stays until the host calls DeleteCell.
// Keys left unhandled go on to QWidget.
void ImageBrowser::keyPressEvent(QKeyEvent* event) {
    // The host is busy answering one of our events and may be about to change the cells.
    if (waitingForHost()) {
        beep();
        event->accept();
        return;
    }
    bool handled = false;
    switch (event->key()) {
    case Qt::Key_Right:
        handled = moveSelection(1);
        break;
    case Qt::Key_Left:
        handled = moveSelection(-1);
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        const int i = SelectedCell();
        if (i >= 0) {
            emit spreadDeleted(i, cells[i]->theSpread);
            handled = true;
        }
        break;
    }
    default:
        break;
    }
    event->setAccepted(handled);
    if (!handled)
        QWidget::keyPressEvent(event);
}

// angleDelta is in eighths of a degree, so one notch of 120 becomes 15, then negated. Example: a
// notch away from the user gives y = -15, which means upwards.
QPoint ImageBrowser::wheelSteps(const QWheelEvent& event) {
    // Qt counts a turn away from the user, or to the left, as positive.
    const QPoint pixels = event.pixelDelta();
    if (!pixels.isNull())
        return -pixels;
    return -event.angleDelta() / 8;
}

void ImageBrowser::wheelEvent(QWheelEvent* event) {
    const QPoint steps = wheelSteps(*event);
    const QPoint at = event->position().toPoint();
    // An event the host did not use, or with no handler, stays unaccepted and goes on to the
    // parent.
    event->setAccepted(MouseWheel && MouseWheel(at.x(), at.y(), steps.x(), steps.y()));
}

// Only a press on a visible thumbnail selects and claims the gesture. A press elsewhere keeps the
// selection and is ignored. The loop stops at last, unlike drawing, which also covers last + 1.
void ImageBrowser::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    m_gestureClaimed = false;
    if (waitingForHost()) {
        beep();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    LastX = at.x();
    LastY = at.y();
    const auto [first, last] = visibleRange();
    for (int i = std::max(0, first); i <= last && i < cells.size(); ++i) {
        const QRect thumb = cellLayout(*cells[i]).thumb;
        if (thumb.isEmpty())
            continue;
        // Edges count as inside: right and bottom included.
        const bool hit = thumb.left() <= at.x() && at.x() <= thumb.left() + thumb.width() &&
                         thumb.top() <= at.y() && at.y() <= thumb.top() + thumb.height();
        if (!hit)
            continue;
        lastClickedIndex = i;
        ClearSelection();
        cells[i]->selected = true;
        fireCellSelected(cells[i], i);
        m_gestureClaimed = true;
        event->accept();
        return;
    }
    event->ignore();
}

// A drag starts on the first movement of any size away from the press point, and only after a
// press that hit a thumbnail.
void ImageBrowser::mouseMoveEvent(QMouseEvent* event) {
    if (!m_gestureClaimed || !(event->buttons() & Qt::LeftButton))
        return;
    if (disableDrag || waitingForHost())
        return;
    const QPoint at = event->position().toPoint();
    if (at.x() == LastX && at.y() == LastY)
        return;
    if (lastClickedIndex < 0 || lastClickedIndex >= cells.size())
        return;
    m_gestureClaimed = false; // one drag per press
    const int index = lastClickedIndex;
    const QzCellPtr cell = cells[index];
    if (!cell->selected) {
        cell->selected = true;
        fireCellSelected(cell, index);
    }
    const QRect thumb = cellLayout(*cell).thumb;
    const QImage scaled = ModuleImage::scaleDown(thumb.width(), cell->thumbnail);
    if (thumb.isEmpty() || scaled.isNull())
        return;
    // A transparent premultiplied image painted at reduced opacity makes the drag picture
    // semi-transparent.
    QImage dragImage(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    dragImage.fill(Qt::transparent);
    {
        QPainter painter(&dragImage);
        painter.setOpacity(dragImageOpacity);
        painter.drawImage(0, 0, scaled);
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(reorderMimeData(index));
    drag->setPixmap(QPixmap::fromImage(dragImage));
    drag->setHotSpot(QPoint(int(thumb.width() / 2.0), int(thumb.height() / 2.0)));
    runDrag(drag);
}

void ImageBrowser::mouseReleaseEvent(QMouseEvent* event) {
    m_gestureClaimed = false;
    event->accept();
}

// QDrag::exec blocks until the drop ends, and offers only a move.
void ImageBrowser::runDrag(QDrag* drag) {
    drag->exec(Qt::MoveAction);
}
