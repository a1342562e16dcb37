#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QWidget>

class QMimeData;
class QPainter;

/// A canvas whose painting, clicks and file drops are its window's handlers. A drop hands over the
/// dropped local files that are JPEG files, in drag order; other items are left out.
class DialogCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit DialogCanvas(QWidget* parent = nullptr);

    std::function<void(QPainter& g)> Paint;
    std::function<void(QPoint position)> MouseDown;
    /// Set to take file drops.
    std::function<void(const QStringList& files)> DropObject;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// What the dialogs' drop areas take from a drop.
namespace DialogControls {

/// The local JPEG files among dropped data, in drag order.
QStringList droppedJpegFiles(const QMimeData* mime);

} // namespace DialogControls
