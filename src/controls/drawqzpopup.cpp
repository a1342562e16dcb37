/*
 * Paints the closed pop-up-menu button. The short overload picks the arrow for the device's scale
 * and hands over to the long one. That one paints in order: background fill, rounded face, elided
 * text, arrow, then outline and separator last so they lie on top.
 */
#include "drawqzpopup.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app.h"
#include "bundlepictures.h"
#include "controlmaker.h"
#include "displayscale.h"

namespace {
constexpr qreal cornerRadius = 2.5; // arcs 5 wide
constexpr qreal textLeft = 8;
constexpr qreal separatorFromRight = 25;
constexpr qreal arrowFromRight = 17;
constexpr qreal arrowHeight = 6;
} // namespace

void drawQzPopup(const QString& text, QPainter& g) {
    const int scale = displayScale(*g.device());
    // Scale 2 loads "dropdownlightx2" and marks it double resolution; any other scale loads
    // "dropdownlight".
    drawQzPopup(text, g, loadBundlePicture(QStringLiteral("dropdownlight"), scale), scale == 2);
}

void drawQzPopup(const QString& text, QPainter& g, const QImage& arrow, bool doubleResolutionArrow) {
    const QSizeF size = logicalSize(*g.device());
    const qreal w = size.width();
    const qreal h = size.height();
    App& app = App::get();
    g.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // The corners outside the rounded face keep the day-mode background.
    g.fillRect(QRectF(0, 0, w, h), app.dayModeColor);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xD6, 0xD6, 0xD6));
    g.drawRoundedRect(QRectF(0, 0, w, h), cornerRadius, cornerRadius);

    const QFont font = ControlMaker::textFont(ControlMaker::bodyText);
    g.setFont(font);
    g.setPen(app.dayModeTextColor);
    const qreal room = w - separatorFromRight - textLeft;
    // The text stops before the separator: a width of 200 leaves 167 units; a negative room is
    // clamped to 0, eliding the text away.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, room));
    // The text baseline sits 8 units above the bottom edge.
    g.drawText(QPointF(textLeft, h - 8), shown);

    // Without its arrow the button still gets its outline and separator.
    if (!arrow.isNull()) {
        const qreal divisor = doubleResolutionArrow ? 2.0 : 1.0;
        // The arrow's top edge is placed by arrowHeight, not by the picture's own height, so an
        // arrow taller than 6 units runs below the centre.
        const QRectF target(w - arrowFromRight, (h - arrowHeight) / 2, arrow.width() / divisor,
                            arrow.height() / divisor);
        g.drawImage(target, arrow, QRectF(arrow.rect()));
    }

    const QPen line(app.dayModeControlBackground, 1);
    g.setPen(line);
    g.setBrush(Qt::NoBrush);
    // The half-unit offsets put the 1-wide outline and separator on pixel centres, so they are not
    // smeared over two pixels.
    g.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), cornerRadius, cornerRadius);
    g.drawLine(QPointF(w - separatorFromRight + 0.5, 0), QPointF(w - separatorFromRight + 0.5, h));
}
