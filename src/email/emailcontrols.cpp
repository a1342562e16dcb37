/*
 * Makes the e-mail windows' controls through ControlMaker in the shared colours, and adds a
 * validator that strips line breaks from single-line fields. Each make function passes the window,
 * the object name and the namespace's colours on to ControlMaker.
 */
#include "emailcontrols.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "controlmaker.h"

namespace EmailControls {
namespace {
/// Takes CR and LF out of the field's text as it changes; the cursor keeps its place in what is left.
class LineBreakDropper final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        // Counts the breaks before the cursor so the cursor can be moved back by that many:
        // "ab\r\ncd" with pos 4 gives before 2, text "abcd" and pos 2.
        const int before =
            int(input.left(pos).count(QLatin1Char('\r')) + input.left(pos).count(QLatin1Char('\n')));
        input.remove(QLatin1Char('\r'));
        input.remove(QLatin1Char('\n'));
        pos -= before;
        // Acceptable on every input, so no edit is refused; the stripped text is what the field
        // keeps.
        return Acceptable;
    }
};
} // namespace

void makeSheetWindow(QWidget* window, const QString& title) {
    window->setWindowTitle(title);
    // These flags replace any the window had, leaving the title bar without its buttons.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setAutoFillBackground(true);
    ControlMaker::setColour(window, QPalette::Window, windowBackground);
}

QzRectangle* makeBox(QWidget* window, const char* name) {
    return ControlMaker::box(window, name, fieldBackground);
}

QzTextField* makeField(QWidget* window, const char* name, const QString& cue) {
    return ControlMaker::field(window, name, cue, fieldText, fieldBackground);
}

QzTextArea* makeBodyArea(QWidget* window, const char* name) {
    return ControlMaker::bodyArea(window, name, fieldText, fieldBackground);
}

QLabel* makeLabel(QWidget* window, const char* name, const QString& text, int pixels, bool bold,
                  const QColor& colour) {
    return ControlMaker::label(window, name, text, pixels, colour, bold);
}

QLineEdit* makeFirstTabOrder(QWidget* window) {
    // Parented to the window, so it is deleted with it.
    auto* field = new QLineEdit(window);
    field->setObjectName(QStringLiteral("FirstTabOrder"));
    return field;
}

void dropLineBreaks(QLineEdit* field) {
    // The validator is parented to the field, so it lives and dies with it.
    field->setValidator(new LineBreakDropper(field));
}
} // namespace EmailControls
