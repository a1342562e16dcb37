#pragma once

#include <functional>

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMimeData;
class QPainter;
class QzButton;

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

// Small builders for the dialogs' fixed layouts: labels and picture buttons as the layouts give them.
namespace DialogControls {

/// A transparent, single-line, plain-text label in the system font.
QLabel* label(QWidget* parent, const QString& text, const QRect& frame, int pointSize, const QColor& colour,
              bool bold = false, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

/// A picture button (type 1) with the bundle picture and its double-resolution partner.
QzButton* pictureButton(QWidget* parent, const QString& picture, const QRect& frame);

/// The local JPEG files among dropped data, in drag order.
QStringList droppedJpegFiles(const QMimeData* mime);

} // namespace DialogControls
