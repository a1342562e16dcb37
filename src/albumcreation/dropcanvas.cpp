/*
 * Paints the bundled drop picture stretched over the control background, and turns left clicks
 * into mouseDown and drops of local files into dropObject. Drags with no local file URL are not
 * accepted, so the system refuses them, matching the list underneath.
 */
#include "dropcanvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app.h"
#include "bundlepictures.h"
#include "moduleimage.h"
#include "spreadlistbox.h"

DropCanvas::DropCanvas(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
}

void DropCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), App::get().dayModeControlBackground);
    const QImage picture = loadBundlePicture(QStringLiteral("dropspreadhere"), int(ModuleImage::Retina()));
    // With no bundled picture only the background is shown.
    if (picture.isNull())
        return;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(rect(), picture);
}

void DropCanvas::mousePressEvent(QMouseEvent* event) {
    // Every press is accepted, so clicks never pass through to the list beneath.
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit mouseDown();
}

void DropCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (SpreadListBox::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
}

void DropCanvas::dropEvent(QDropEvent* event) {
    if (!SpreadListBox::carriesFiles(event->mimeData()))
        return;
    event->acceptProposedAction();
    emit dropObject(event->mimeData());
}
