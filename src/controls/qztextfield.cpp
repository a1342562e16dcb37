#include "qztextfield.h"

#include "app.h"

QzTextField::QzTextField(QWidget* parent) : QLineEdit(parent) {}

void QzTextField::showEvent(QShowEvent* event) {
    // The colour is taken once, when the field first opens, whatever the layout gave it.
    if (!m_opened) {
        m_opened = true;
        QPalette colours = palette();
        colours.setColor(QPalette::Base, App::get().dayModeControlBackground);
        setPalette(colours);
    }
    QLineEdit::showEvent(event);
}
