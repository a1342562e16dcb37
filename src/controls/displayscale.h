#pragma once

#include <QSizeF>

class QPaintDevice;
class QWidget;

/// The display scale factor of the window that shows the widget, truncated to a whole number
/// (2 on a double-density display, 1 on an ordinary one, 1 for 1.5). Drawing code treats 2 as
/// "use the double-resolution pictures".
int displayScale(const QWidget* widget);

/// The same for whatever a painter draws into.
int displayScale(const QPaintDevice& device);

/// The size of a paint device in drawing units (device pixels divided by its pixel ratio).
QSizeF logicalSize(const QPaintDevice& device);
