/*
 * Makes the windows' shared controls. Each maker creates the widget with the given parent, which
 * owns and deletes it, names it, sets its font through textFont and its colours through the
 * palette, and returns it without a geometry, to be placed with placed or setGeometry.
 */
#include "controlmaker.h"

#include <QLabel>

#include "bundlepictures.h"
#include "qzbutton.h"
#include "qzrectangle.h"
#include "qztextarea.h"
#include "qztextfield.h"

namespace ControlMaker {

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    // palette() hands back a copy, so the change only takes effect once it is set back on the
    // widget.
    QPalette colours = widget->palette();
    colours.setColor(role, colour);
    widget->setPalette(colours);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int pixels, const QColor& colour,
              bool bold, Qt::Alignment alignment) {
    auto* control = new QLabel(parent);
    // The name is read as Latin-1, so callers pass plain ASCII literals.
    control->setObjectName(QLatin1String(name));
    // Plain text shows "<" and "&" as typed instead of reading them as markup.
    control->setTextFormat(Qt::PlainText);
    control->setText(text);
    control->setAlignment(alignment);
    control->setTextInteractionFlags(Qt::NoTextInteraction);
    // Lets whatever is painted under the label show through around its text.
    control->setAttribute(Qt::WA_TranslucentBackground);
    control->setFont(textFont(pixels, bold));
    setColour(control, QPalette::WindowText, colour);
    return control;
}

QzRectangle* box(QWidget* parent, const char* name, const QColor& fill) {
    auto* control = new QzRectangle(parent);
    control->setObjectName(QLatin1String(name));
    control->setFillColor(fill);
    control->setBorderWidth(0);
    return control;
}

QzTextField* field(QWidget* parent, const char* name, const QString& cue, const QColor& text,
                   const QColor& base) {
    auto* control = new QzTextField(parent);
    control->setObjectName(QLatin1String(name));
    control->setPlaceholderText(cue);
    control->setFont(textFont(bodyText));
    control->setFrame(false);
    // Turns off the macOS focus ring, which would otherwise be drawn outside the frameless field.
    control->setAttribute(Qt::WA_MacShowFocusRect, false);
    control->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette colours = control->palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, base);
    control->setPalette(colours);
    return control;
}

QzTextArea* bodyArea(QWidget* parent, const char* name, const QColor& text, const QColor& base) {
    auto* control = new QzTextArea(parent);
    control->setObjectName(QLatin1String(name));
    control->setFont(textFont(bodyText));
    control->setFrameShape(QFrame::NoFrame);
    control->setAttribute(Qt::WA_MacShowFocusRect, false);
    control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With the horizontal scroll bar off, long lines wrap at the widget's width and never scroll
    // sideways.
    control->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette colours = control->palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, base);
    control->setPalette(colours);
    return control;
}

QzButton* pictureButton(QWidget* parent, const char* name, const QString& picture, const QColor& background,
                        const QString& picturex2) {
    auto* button = new QzButton(parent);
    button->setObjectName(QLatin1String(name));
    button->ButtonType = 1;
    button->iconPicture = loadBundlePicture(picture);
    button->iconPicturex2 =
        loadBundlePicture(picturex2.isEmpty() ? picture + QStringLiteral("x2") : picturex2);
    button->setBGColorForStupidWindoze(background);
    button->sticky = false;
    button->setState(QString());
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace ControlMaker
