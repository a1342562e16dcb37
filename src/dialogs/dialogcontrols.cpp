/*
 * Filters dropped data down to local JPEG files and passes a canvas's painting, left clicks and
 * drops to the handlers its window set; while a handler is unset, its event does nothing here.
 */
#include "dialogcontrols.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "filetypes1.h"

QStringList DialogControls::droppedJpegFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && FileTypes1::Jpeg().matches(url.toLocalFile()))
            files << url.toLocalFile();
    }
    return files;
}

DialogCanvas::DialogCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void DialogCanvas::paintEvent(QPaintEvent*) {
    if (!Paint)
        return;
    QPainter g(this);
    Paint(g);
}

void DialogCanvas::mousePressEvent(QMouseEvent* event) {
    // Other buttons never reach MouseDown, and toPoint rounds the position to whole pixels.
    if (MouseDown && event->button() == Qt::LeftButton)
        MouseDown(event->position().toPoint());
}

// A drag is accepted only when a drop handler is set and at least one JPEG file is in it;
// otherwise the drop is not offered.
void DialogCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (DropObject && !DialogControls::droppedJpegFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DialogCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (DropObject && !DialogControls::droppedJpegFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DialogCanvas::dropEvent(QDropEvent* event) {
    // The files are filtered again at the drop, since the handler gets only what is dropped now.
    const QStringList files = DialogControls::droppedJpegFiles(event->mimeData());
    if (!DropObject || files.isEmpty())
        return;
    event->acceptProposedAction();
    DropObject(files);
}
