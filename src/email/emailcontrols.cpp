#include "emailcontrols.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "bundlepictures.h"
#include "qzbutton.h"
#include "qzrectangle.h"
#include "qztextarea.h"
#include "qztextfield.h"

namespace EmailControls {
namespace {
void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette colours = widget->palette();
    colours.setColor(role, colour);
    widget->setPalette(colours);
}

QFont systemFont(const QWidget* widget, int points, bool bold = false) {
    QFont font = widget->font();
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

/// Takes CR and LF out of the field's text as it changes; the cursor keeps its place in what is left.
class LineBreakDropper final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const int before =
            int(input.left(pos).count(QLatin1Char('\r')) + input.left(pos).count(QLatin1Char('\n')));
        input.remove(QLatin1Char('\r'));
        input.remove(QLatin1Char('\n'));
        pos -= before;
        return Acceptable;
    }
};
} // namespace

void makeSheetWindow(QWidget* window, const QString& title) {
    window->setWindowTitle(title);
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setAutoFillBackground(true);
    setColour(window, QPalette::Window, windowBackground);
}

QzRectangle* makeBox(QWidget* window, const char* name) {
    auto* box = new QzRectangle(window);
    box->setObjectName(QLatin1String(name));
    box->setFillColor(fieldBackground);
    box->setBorderWidth(0);
    return box;
}

QzTextField* makeField(QWidget* window, const char* name, const QString& cue) {
    auto* field = new QzTextField(window);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(cue);
    field->setFont(systemFont(field, 11));
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, fieldText);
    colours.setColor(QPalette::Base, fieldBackground);
    field->setPalette(colours);
    return field;
}

QzTextArea* makeBodyArea(QWidget* window, const char* name) {
    auto* area = new QzTextArea(window);
    area->setObjectName(QLatin1String(name));
    area->setFont(systemFont(area, 11));
    area->setFrameShape(QFrame::NoFrame);
    area->setAttribute(Qt::WA_MacShowFocusRect, false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette colours = area->palette();
    colours.setColor(QPalette::Text, fieldText);
    colours.setColor(QPalette::Base, fieldBackground);
    area->setPalette(colours);
    return area;
}

QLabel* makeLabel(QWidget* window, const char* name, const QString& text, int points, bool bold,
                  const QColor& colour) {
    auto* label = new QLabel(window);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(systemFont(label, points, bold));
    setColour(label, QPalette::WindowText, colour);
    return label;
}

QzButton* makeButton(QWidget* window, const char* name, const QString& picture, const QColor& background,
                     const QString& picturex2) {
    auto* button = new QzButton(window);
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

QLineEdit* makeFirstTabOrder(QWidget* window) {
    auto* field = new QLineEdit(window);
    field->setObjectName(QStringLiteral("FirstTabOrder"));
    return field;
}

void dropLineBreaks(QLineEdit* field) {
    field->setValidator(new LineBreakDropper(field));
}
} // namespace EmailControls
