/*
 * Draws a tick box from a circle outline, the bundled tick picture while set, and the caption, and
 * toggles it on a completed left click. The press only records whether the left button went down;
 * a release over the box then flips the state through setState, raises valuedChanged and repaints
 * if the box still exists.
 */
#include "qzradiobox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "bundlepictures.h"
#include "controlmaker.h"

namespace {
constexpr qreal circleSize = 16;
constexpr qreal tickSize = 15;
constexpr qreal captionLeft = 20;
} // namespace

QzRadioBox::QzRadioBox(QWidget* parent) : QWidget(parent) {}

void QzRadioBox::setState(bool state) {
    m_state = state;
    repaint();
}

void QzRadioBox::setCaption(const QString& caption) {
    m_caption = caption;
    repaint();
}

void QzRadioBox::setBgcolor(const QColor& colour) {
    m_bgcolor = colour;
    repaint();
}

void QzRadioBox::setTextColor(const QColor& colour) {
    m_textColor = colour;
    repaint();
}

void QzRadioBox::mousePressEvent(QMouseEvent* event) {
    // Any other button clears the mark, so a right press followed by a left release toggles
    // nothing.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void QzRadioBox::mouseReleaseEvent(QMouseEvent* event) {
    // Sliding off before letting go cancels the click: this box sets an album's approval on the
    // service, so a press alone must not change it.
    const QPointF at = event->position();
    const bool inside = at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height();
    const bool click = m_pressed && event->button() == Qt::LeftButton && inside;
    // Cleared on every release, so a later release without its own press counts for nothing.
    m_pressed = false;
    if (!click)
        return;
    setState(!m_state);
    // A handler of valuedChanged may delete the box, so the repaint runs only if it still exists.
    QPointer<QzRadioBox> alive(this);
    emit valuedChanged();
    if (alive)
        repaint();
}

void QzRadioBox::paintEvent(QPaintEvent*) {
    const qreal h = height();
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // A one-unit outline inside the 16-unit square, so that no edge is cut off.
    p.setPen(QPen(m_textColor, 1));
    p.setBrush(Qt::NoBrush);
    // The 15-unit circle starts half a unit in, so the one-unit pen stays inside the 16-unit
    // square, centred vertically.
    p.drawEllipse(QRectF(0.5, (h - circleSize) / 2 + 0.5, circleSize - 1, circleSize - 1));
    if (m_state) {
        // Loaded at each paint; when the picture cannot be loaded only the circle shows.
        const QImage tick = loadBundlePicture(QStringLiteral("approvespread"));
        if (!tick.isNull())
            p.drawImage(QRectF(0, (h - tickSize) / 2, tickSize, tickSize), tick, QRectF(tick.rect()));
    }
    if (m_caption.isEmpty())
        return;
    p.setFont(ControlMaker::textFont(ControlMaker::bodyText));
    p.setPen(m_textColor);
    // The baseline sits 4 units above the circle's bottom: in a 20-high box at (20 - 16) / 2 + 16
    // - 4 = 14.
    p.drawText(QPointF(captionLeft, (h - circleSize) / 2 + circleSize - 4), m_caption);
}
