#include "qzradiobox.h"

#include <QMouseEvent>
#include <QPainter>

QzRadioBox::QzRadioBox(QWidget* parent) : QWidget(parent) {}

void QzRadioBox::setState(bool state) {
    m_state = state;
    update();
}

void QzRadioBox::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void QzRadioBox::mousePressEvent(QMouseEvent*) {
    m_pressed = true;
}

void QzRadioBox::mouseReleaseEvent(QMouseEvent* event) {
    // Sliding off before letting go cancels the click.
    const bool inside = rect().contains(event->position().toPoint());
    if (!m_pressed || !inside) {
        m_pressed = false;
        return;
    }
    m_pressed = false;
    m_state = !m_state;
    update();
    emit valuedChanged();
}

void QzRadioBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x99, 0x99, 0x99));
    painter.drawEllipse(QRectF(1, 2, 16, 16));
    if (m_state)
        painter.drawText(QRectF(1, 2, 16, 16), Qt::AlignCenter, QStringLiteral("✓"));
    painter.drawText(QRectF(22, 0, width() - 22, height()), Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
}
