/*
 * Paints a fill with an optional inside border, and the first time it is shown switches the fill
 * to the application's control background. The setters store the value and schedule a repaint.
 */
#include "qzrectangle.h"

#include <QPainter>

#include "app.h"

QzRectangle::QzRectangle(QWidget* parent) : QWidget(parent) {}

void QzRectangle::setFillColor(const QColor& colour) {
    m_fillColor = colour;
    update();
}

void QzRectangle::setBorderColor(const QColor& colour) {
    m_borderColor = colour;
    update();
}

void QzRectangle::setBorderWidth(int width) {
    // A negative width is stored as 0, which draws no border.
    m_borderWidth = std::max(0, width);
    update();
}

void QzRectangle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows keep whatever fill has been set since.
    if (m_opened)
        return;
    m_opened = true;
    // Shows in the new colour at once; the border stays as laid out.
    setFillColor(App::get().dayModeControlBackground);
}

void QzRectangle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_fillColor);
    if (m_borderWidth <= 0)
        return;
    // The pen is centred on its path, so the rectangle is inset by half the width: a 2-unit border
    // runs 1 unit in and covers the outer 2 units.
    const qreal half = m_borderWidth / 2.0;
    p.setPen(QPen(m_borderColor, m_borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
