#pragma once

#include <QImage>
#include <QString>

class QPainter;

/// Paints the whole of what g draws into as a closed pop-up-menu button: `text` on a rounded
/// light-grey face, a drop-down arrow at the right end behind a thin separator. Callers paint it
/// from their paint event and handle their own clicks. Changes g's pen, brush and font.
void drawQzPopup(const QString& text, QPainter& g);

/// The same with the arrow given: a double-resolution arrow is drawn at half its pixel size, and
/// a null arrow leaves out only the arrow.
void drawQzPopup(const QString& text, QPainter& g, const QImage& arrow, bool doubleResolutionArrow);
