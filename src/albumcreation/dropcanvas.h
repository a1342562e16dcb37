#pragma once

#include <QWidget>

class QMimeData;

/// The picture in the middle of the empty spread list that invites a drop or a click. It lies
/// over the list, so it passes dropped files on to the page as the list would.
class DropCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit DropCanvas(QWidget* parent = nullptr);

signals:
    void mouseDown();
    void dropObject(const QMimeData* mime);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
