/*
 * Paints the template picker as a pop-up button through drawQzPopup with its caption and reports
 * left clicks as mouseDown.
 */
#include "templatepickercanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include "drawqzpopup.h"

TemplatePickerCanvas::TemplatePickerCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TemplatePickerCanvas::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void TemplatePickerCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    drawQzPopup(m_caption, g);
}

void TemplatePickerCanvas::mousePressEvent(QMouseEvent* event) {
    // Every press is accepted, so none reaches the parent, but only the left button signals.
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit mouseDown();
}
