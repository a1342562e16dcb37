#pragma once

#include <QFont>
#include <QString>

/// The family and sizing of every text the program draws, in windows and in pictures alike.
///
/// The layouts give text sizes for a screen where a point is a pixel, so a size here is a pixel
/// size on every screen. Texts are drawn in Liberation Sans, whose letters are as wide as those of
/// the Helvetica the layouts were measured in; the desktop's default sans face is about a tenth
/// wider and overflows the narrower boxes.
namespace TextFonts {

inline const QString family = QStringLiteral("Liberation Sans");

/// The text font at a pixel size.
QFont textFont(int pixels, bool bold = false);

/// The text font at `pixels`, or smaller if that is what it takes for `text` to fit `width`.
QFont fittedFont(const QString& text, int pixels, qreal width, bool bold = false);

} // namespace TextFonts
