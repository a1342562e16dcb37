/*
 * On its first show only, sets the editing background to the application's control background
 * colour; later shows keep the palette.
 */
#include "qztextarea.h"

#include "app.h"

QzTextArea::QzTextArea(QWidget* parent) : QPlainTextEdit(parent) {}

void QzTextArea::showEvent(QShowEvent* event) {
    if (!m_opened) {
        m_opened = true;
        QPalette colours = palette();
        colours.setColor(QPalette::Base, App::get().dayModeControlBackground);
        setPalette(colours);
    }
    QPlainTextEdit::showEvent(event);
}
