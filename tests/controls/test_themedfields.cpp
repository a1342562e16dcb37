// The themed text field, text area and rectangle take the control background when they open.
#include <gtest/gtest.h>

#include "controlsfixture.h"
#include "qzrectangle.h"
#include "qztextarea.h"
#include "qztextfield.h"

using namespace controlstest;

namespace {

const QColor controlBackground(0xF2, 0xF2, 0xF2);

// Each control is first given a white Base, so the check after show passes only if showing
// replaced it with the control background.
TEST_F(ControlsTest, TextFieldAndTextAreaTakeTheControlBackgroundOnceWhenTheyOpen) {
    QWidget window;
    auto* field = new QzTextField(&window);
    auto* area = new QzTextArea(&window);
    for (QWidget* control : std::initializer_list<QWidget*>{field, area}) {
        QPalette white = control->palette();
        white.setColor(QPalette::Base, Qt::white);
        control->setPalette(white);
    }
    window.show();
    EXPECT_EQ(field->palette().color(QPalette::Base), controlBackground);
    EXPECT_EQ(area->palette().color(QPalette::Base), controlBackground);

    // Taken once: a later change of the palette does not reach a control that is already open.
    app.dayModeControlBackground = Qt::red;
    // Hiding and showing again opens the controls a second time; Base must still be the grey, not
    // the red set just above.
    window.hide();
    window.show();
    EXPECT_EQ(field->palette().color(QPalette::Base), controlBackground);
    EXPECT_EQ(area->palette().color(QPalette::Base), controlBackground);
}

// Tag-like text with an ampersand must come back from toPlainText character for character, not
// read as rich text.
TEST_F(ControlsTest, TextAreaNeverRendersMarkup) {
    QzTextArea area;
    area.setPlainText(QStringLiteral("<b>Smith & Jones</b>"));
    EXPECT_EQ(area.toPlainText(), QStringLiteral("<b>Smith & Jones</b>"));
}

TEST_F(ControlsTest, RectangleShowsTheControlBackgroundAndKeepsItsBorder) {
    QWidget window;
    window.resize(100, 60);
    auto* rectangle = new QzRectangle(&window);
    // The rectangle is 60 by 30 at (10, 10) inside a 100 by 60 window.
    rectangle->setGeometry(10, 10, 60, 30);
    // The white fill set before show must give way to the control background, while the border
    // colour and width stay.
    rectangle->setFillColor(Qt::white);
    rectangle->setBorderColor(Qt::black);
    rectangle->setBorderWidth(1);
    window.show();
    EXPECT_EQ(rectangle->FillColor(), controlBackground);
    // Coordinates are in the rectangle's own image: (30, 15) is inside, while 0 and 59 are its
    // first and last columns and 29 its last row, where a 1-pixel border lies.
    const QImage shown = grabbed(rectangle);
    EXPECT_EQ(colourAt(shown, 30, 15), controlBackground);
    EXPECT_EQ(colourAt(shown, 0, 15), QColor(Qt::black));
    EXPECT_EQ(colourAt(shown, 59, 15), QColor(Qt::black));
    EXPECT_EQ(colourAt(shown, 30, 29), QColor(Qt::black));
}

} // namespace
