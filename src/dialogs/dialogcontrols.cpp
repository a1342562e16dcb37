#include "dialogcontrols.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "bundlepictures.h"
#include "filetypes1.h"
#include "qzbutton.h"

namespace {
const QColor buttonBackground(0xC0, 0xC0, 0xC0);
}

QLabel* DialogControls::label(QWidget* parent, const QString& text, const QRect& frame, int pointSize,
                              const QColor& colour, bool bold, Qt::Alignment alignment) {
    auto* control = new QLabel(text, parent);
    control->setTextFormat(Qt::PlainText);
    control->setGeometry(frame);
    control->setAlignment(alignment);
    control->setAttribute(Qt::WA_TranslucentBackground);
    QFont font = control->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    control->setFont(font);
    QPalette colours = control->palette();
    colours.setColor(QPalette::WindowText, colour);
    control->setPalette(colours);
    return control;
}

QzButton* DialogControls::pictureButton(QWidget* parent, const QString& picture, const QRect& frame) {
    auto* button = new QzButton(parent);
    button->ButtonType = 1;
    button->iconPicture = loadBundlePicture(picture);
    button->iconPicturex2 = loadBundlePicture(picture + QStringLiteral("x2"));
    button->setBGColorForStupidWindoze(buttonBackground);
    button->setGeometry(frame);
    return button;
}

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
    if (MouseDown && event->button() == Qt::LeftButton)
        MouseDown(event->position().toPoint());
}

void DialogCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (DropObject && !DialogControls::droppedJpegFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DialogCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (DropObject && !DialogControls::droppedJpegFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DialogCanvas::dropEvent(QDropEvent* event) {
    const QStringList files = DialogControls::droppedJpegFiles(event->mimeData());
    if (!DropObject || files.isEmpty())
        return;
    event->acceptProposedAction();
    DropObject(files);
}
