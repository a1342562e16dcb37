#include "qzprogressbar.h"

#include <QPainter>

#include "app.h"

QzProgressBar::QzProgressBar(QWidget* parent) : QWidget(parent) {}

void QzProgressBar::setValue(int value) {
    m_value = value;
    repaint();
}

void QzProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(App::get().dayModeControlBackground);
    painter.drawRoundedRect(track, 3, 3);
    if (Maximum <= 0)
        return;
    const double share = std::clamp(double(m_value) / Maximum, 0.0, 1.0);
    painter.setBrush(App::get().brandColor);
    painter.drawRoundedRect(QRectF(0, 0, width() * share, 8), 3, 3);
}
