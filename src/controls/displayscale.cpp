/*
 * Gives the whole-number display scale of a widget's window or of a paint device, and a paint
 * device's size in drawing units.
 */
#include "displayscale.h"

#include <QImage>
#include <QPaintDevice>
#include <QPixmap>
#include <QWidget>

namespace {
int truncatedScale(qreal ratio) {
    // Truncates instead of rounding: 1.5 gives 1, 2.25 gives 2, and a ratio below 1 such as 0.75
    // gives 1.
    return std::max(1, static_cast<int>(ratio));
}
} // namespace

int displayScale(const QWidget* widget) {
    if (!widget)
        return 1;
    return truncatedScale(widget->window()->devicePixelRatioF());
}

int displayScale(const QPaintDevice& device) {
    return truncatedScale(device.devicePixelRatioF());
}

QSizeF logicalSize(const QPaintDevice& device) {
    // Widgets report their size in drawing units already; pictures report pixels.
    switch (device.devType()) {
    case QInternal::Image:
        // A picture's size is its pixels divided by its own ratio, e.g. 200 pixels at ratio 2
        // gives 100.
        return static_cast<const QImage&>(device).deviceIndependentSize();
    case QInternal::Pixmap:
        return static_cast<const QPixmap&>(device).deviceIndependentSize();
    default:
        return QSizeF(device.width(), device.height());
    }
}
