#pragma once

#include <QFont>
#include <QString>

/// The family and sizing of every text the program draws, in windows and in pictures alike.
///
/// The layouts give text sizes for a screen where a point is a pixel, so a size here is a pixel
/// size on every screen. Texts are drawn in Liberation Sans, whose letters are as wide as those of
/// the Helvetica the layouts were measured in; the desktop's default sans face is about a tenth
/// wider and overflows the narrower boxes. The program carries the face in its resources, so the
/// desktop's fonts never decide how wide a text is.
namespace TextFonts {

inline const QString family = QStringLiteral("Liberation Sans");

/// The layouts' text sizes, in pixels.
constexpr int tinyText = 8;
constexpr int smallText = 10;
constexpr int bodyText = 11;
constexpr int headingText = 13;
/// The desktop's own size, where a layout gives none: 13 on the screen the layouts were drawn on.
constexpr int systemText = 13;

/// Registers the program's own Liberation Sans, regular and bold, and makes it the family of every
/// text that sets none. Called once the application object exists, before any window is made.
/// False when a face could not be registered.
bool registerFonts();

/// The text font at a pixel size.
QFont textFont(int pixels, bool bold = false);

/// The text font at `pixels`, or smaller if that is what it takes for `text` to fit `width`.
QFont fittedFont(const QString& text, int pixels, qreal width, bool bold = false);

} // namespace TextFonts
