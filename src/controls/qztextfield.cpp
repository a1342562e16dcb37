#include "qztextfield.h"

#include "app.h"

QzTextField::QzTextField(QWidget* parent) : QLineEdit(parent) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, App::get().dayModeControlBackground);
    setPalette(colours);
}
