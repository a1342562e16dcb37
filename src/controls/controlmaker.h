#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

#include "textfonts.h"

class QLabel;
class QWidget;
class QzButton;
class QzRectangle;
class QzTextArea;
class QzTextField;

/// The one maker of the windows' labels, boxed fields and picture buttons, and the one source of
/// their text fonts (which pictures drawn below the controls share, see TextFonts).
namespace ControlMaker {

using TextFonts::bodyText;
using TextFonts::headingText;
using TextFonts::smallText;
using TextFonts::systemText;
using TextFonts::tinyText;

/// The grey behind the grey picture buttons.
inline const QColor buttonBackground{0xC0, 0xC0, 0xC0};

using TextFonts::textFont;

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

/// A transparent, single-line, plain-text label that cannot be selected. Labels never render
/// markup: many show what the user typed or the service sent.
QLabel* label(QWidget* parent, const char* name, const QString& text, int pixels, const QColor& colour,
              bool bold = false, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

/// The borderless filled rectangle a field sits on.
QzRectangle* box(QWidget* parent, const char* name, const QColor& fill);

/// A frameless single-line field in the body text size, its base the colour of its box.
QzTextField* field(QWidget* parent, const char* name, const QString& cue, const QColor& text,
                   const QColor& base);

/// A frameless multi-line plain-text area in the body text size that wraps at its width.
QzTextArea* bodyArea(QWidget* parent, const char* name, const QColor& text, const QColor& base);

/// A picture button (type 1) that takes no focus; its double-resolution picture is picture + "x2"
/// unless given.
QzButton* pictureButton(QWidget* parent, const char* name, const QString& picture, const QColor& background,
                        const QString& picturex2 = QString());

/// Gives a made control its place and hands it back.
template <class Control> Control* placed(Control* control, const QRect& frame) {
    control->setGeometry(frame);
    return control;
}

} // namespace ControlMaker
