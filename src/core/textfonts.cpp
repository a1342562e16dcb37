#include "textfonts.h"

#include <algorithm>

#include <QFontMetricsF>

namespace TextFonts {

QFont textFont(int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    // A machine without the family still shows a sans face, not a serif one.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont fittedFont(const QString& text, int pixels, qreal width, bool bold) {
    QFont font = textFont(pixels, bold);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return font;
    // Advances grow about in step with the size; the loop takes care of rounding.
    int size = std::max(1, int(pixels * width / natural));
    font.setPixelSize(size);
    while (size > 1 && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(--size);
    return font;
}

} // namespace TextFonts
