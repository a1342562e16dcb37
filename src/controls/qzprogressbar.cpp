#include "qzprogressbar.h"

#include <QPainter>

#include "app.h"

namespace {
constexpr qreal trackHeight = 8;
// Corner arcs are 6 wide; Qt takes the radius.
constexpr qreal cornerRadius = 3;
} // namespace

QzProgressBar::QzProgressBar(QWidget* parent) : QWidget(parent) {}

void QzProgressBar::setValue(int value) {
    m_value = value;
    repaint();
}

void QzProgressBar::paintEvent(QPaintEvent*) {
    const qreal w = width();
    QPainter p(this);
    if (overRideBackgroundColor)
        p.fillRect(rect(), BGColorForStupidWindoze);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Centred vertically; an odd spare pixel goes below the track.
    const int top = static_cast<int>((height() - trackHeight) / 2);
    p.setBrush(App::get().dayModeControlBackground);
    p.drawRoundedRect(QRectF(0, top, w, trackHeight), cornerRadius, cornerRadius);
    // A bar without a positive maximum has no share to show, and a negative value shows none.
    if (Maximum <= 0 || m_value <= 0)
        return;
    // A value over the maximum runs past the right edge and is cut off square there.
    const qreal fill = static_cast<double>(m_value) / Maximum * w;
    p.setBrush(App::get().brandColor);
    p.drawRoundedRect(QRectF(0, top, fill, trackHeight), cornerRadius, cornerRadius);
}
