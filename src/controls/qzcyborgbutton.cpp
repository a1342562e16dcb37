/*
 * Paints a top-bar tab as its state's colour with that state's picture scaled over it, and moves
 * the state with the mouse. A left press over the tab sets "down" and a left release over it
 * raises Action; the release leaves the state alone, so the tab stays down until the host changes
 * it or a press misses. Otherwise enter, leave and moves switch between "up" and "hover".
 */
#include "qzcyborgbutton.h"

#include <cmath>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "textutil.h"

namespace {
/// The size with the picture's proportions that fits the box; a side taken from the box is
/// returned as given, a computed side is rounded.
QSizeF aspectFit(qreal w, qreal h, qreal boxWidth, qreal boxHeight) {
    // A 200 x 100 picture in a 100 x 80 box takes the full width and a height of round(0.5 * 100)
    // = 50; a 100 x 200 one takes the full height 80 and a width of 40. When the computed side
    // overflows, the other side becomes the limit.
    qreal width = 0;
    qreal height = 0;
    if (h > w) {
        height = boxHeight;
        width = std::round(w / h * boxHeight);
        if (width > boxWidth) {
            width = boxWidth;
            height = std::round(h / w * boxWidth);
        }
    } else {
        width = boxWidth;
        height = std::round(h / w * boxWidth);
        if (height > boxHeight) {
            height = boxHeight;
            width = std::round(w / h * boxHeight);
        }
    }
    return QSizeF(width, height);
}
} // namespace

QzCyborgButton::QzCyborgButton(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
}

bool QzCyborgButton::inside(const QPointF& point) const {
    return point.x() >= 0 && point.x() <= width() && point.y() >= 0 && point.y() <= height();
}

bool QzCyborgButton::stateIs(const char* word) const {
    return equalsIgnoreCase(state, QString::fromLatin1(word));
}

void QzCyborgButton::paintEvent(QPaintEvent*) {
    // A state that names none of the three paints black with no picture.
    QColor colour = Qt::black;
    const QImage* picture = nullptr;
    if (stateIs("up")) {
        colour = colorUp;
        picture = &picUp;
    } else if (stateIs("down")) {
        colour = colorDown;
        picture = &picDown;
    } else if (stateIs("hover")) {
        colour = colorHover;
        picture = &picHover;
    }
    QPainter p(this);
    p.fillRect(rect(), colour);
    if (!picture || picture->isNull())
        return;
    const qreal pw = picture->width();
    const qreal ph = picture->height();
    // Offset as if centred at the natural size, drawn at the fitted size: a picture made at the
    // tab's own size lands exactly on it.
    const int x = static_cast<int>((width() - pw) / 2);
    const int y = static_cast<int>((height() - ph) / 2);
    const QSizeF fitted = aspectFit(pw, ph, width(), height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(x, y, static_cast<int>(fitted.width()), static_cast<int>(fitted.height())), *picture,
                picture->rect());
}

void QzCyborgButton::mousePressEvent(QMouseEvent* event) {
    // A press by another button or off the tab drops it to "up", repainted at once, and is passed
    // on to the parent.
    if (event->button() != Qt::LeftButton || !inside(event->position())) {
        state = QStringLiteral("up");
        repaint();
        event->ignore();
        return;
    }
    // Nothing in the release handler changes the state, so the tab stays down after the click.
    state = QStringLiteral("down");
    update();
    event->accept();
}

void QzCyborgButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !inside(event->position()))
        return;
    // The host may delete the tab from its Action handler, so update runs only if the tab still
    // exists.
    QPointer<QzCyborgButton> alive(this);
    emit Action();
    if (alive)
        update();
}

void QzCyborgButton::mouseMoveEvent(QMouseEvent*) {
    // Moves only turn "up" into "hover"; a tab that is down stays down.
    if (stateIs("up")) {
        state = QStringLiteral("hover");
        update();
    }
}

void QzCyborgButton::enterEvent(QEnterEvent*) {
    if (stateIs("down"))
        return;
    setCursor(Qt::ArrowCursor);
    state = QStringLiteral("hover");
    update();
}

void QzCyborgButton::leaveEvent(QEvent*) {
    if (stateIs("down"))
        return;
    state = QStringLiteral("up");
    update();
}
