#pragma once

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "app.h"

/// A fresh application object with the palette the application sets when it opens.
class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() {
        app.dayModeColor = QColor(0xDE, 0xDE, 0xDE);
        app.dayModeTextColor = QColor(0x23, 0x23, 0x23);
        app.dayModeControlBackground = QColor(0xF2, 0xF2, 0xF2);
    }

    App app;
};

namespace controlstest {

/// The display scale the test runs at: 2 under QT_SCALE_FACTOR=2, else 1.
inline int scale() {
    return static_cast<int>(qApp->devicePixelRatio());
}

/// The colour at a point given in drawing units of a picture that may have a pixel ratio.
inline QColor colourAt(const QImage& image, qreal x, qreal y) {
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

inline QImage grabbed(QWidget* widget, const QRect& area = QRect(QPoint(0, 0), QSize(-1, -1))) {
    return widget->grab(area).toImage();
}

/// Mouse events sent straight to the control, for points the window would never route to it
/// (its right and bottom edges).
inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void sendEnter(QWidget* widget) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(widget, &event);
}

inline void sendLeave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

inline void sendMove(QWidget* widget, QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/// Saves what the widget shows under the build folder for people to look at.
inline void saveScreen(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(VELBO_SCREENS_DIR "/scale%1").arg(scale());
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

inline bool sameColour(const QColor& a, const QColor& b, int tolerance = 0) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace controlstest
