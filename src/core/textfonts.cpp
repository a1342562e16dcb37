#include "textfonts.h"

#include <algorithm>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCore)

namespace TextFonts {

bool registerFonts() {
    bool registered = true;
    for (const char* face : {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"}) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(face)) < 0) {
            qCWarning(lcCore) << "the font" << face << "could not be registered";
            registered = false;
        }
    }
    // Texts of controls that no layout sizes (menus, list rows) keep the desktop's size but not
    // its face.
    QFont font = QApplication::font();
    font.setFamilies({family});
    QApplication::setFont(font);
    return registered;
}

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
