// The spread strip's painting: visible cells, selection frame, badges, labels, veil and drop marker.
#include <QPainter>

#include "app.h"
#include "bundlepictures.h"
#include "controlmaker.h"
#include "imagebrowser.h"
#include "moduleimage.h"

namespace {
constexpr QRgb badgeTextColour = 0xFF333333;
constexpr QRgb labelColour = 0xFF222222;
// Written EAEAEA and 000000 at transparency 66: 60 % opaque.
constexpr QRgb veilColour = qRgba(0xEA, 0xEA, 0xEA, 0x99);
constexpr QRgb shadeColour = qRgba(0, 0, 0, 0x99);
/// The comment badge is drawn at this size whatever the size of its picture.
constexpr int badgeWidth = 16;
constexpr int badgeHeight = 15;
constexpr int badgeTextPixels = ControlMaker::tinyText;
constexpr int labelPixels = ControlMaker::smallText;
/// When the cells overflow the strip, its host shows a scroll bar; badge and label move up.
constexpr int overflowLift = 4;

QColor brandColour() {
    return App::exists() ? App::get().brandColor : QColor(0xFF, 0xCC, 0x00);
}

QSize sizeInPoints(const QImage& image) {
    return image.deviceIndependentSize().toSize();
}
} // namespace

void ImageBrowser::paintEvent(QPaintEvent*) {
    const qint64 total = qint64(cells.size()) * effectiveCellWidth();
    scrollMax = computeScrollMax();
    emit ScrollMaxChange(scrollMax);
    const bool overflow = width() < total;

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int cw = effectiveCellWidth();
    for (int i = 0; i < cellsToDraw.size(); ++i) {
        const QzCellPtr& cell = cellsToDraw[i];
        // The host may have changed the cells without a rebuild; a cell no longer in place is not drawn.
        if (!cell || cell->cellIndex < 0 || cell->cellIndex >= cells.size() || cells[cell->cellIndex] != cell)
            continue;
        const int x = cell->cellIndex * cw - m_scrollValue;
        if (x < -cw || x > width())
            break;
        // A picture of the bundle that cannot be had ends the paint; what was drawn stays.
        if (!paintCell(painter, *cell, i, overflow))
            return;
    }
    paintDropMarker(painter);
}

bool ImageBrowser::paintCell(QPainter& painter, QzCell& cell, int visiblePosition, bool overflow) {
    const CellLayout layout = cellLayout(cell);
    // Stored for anyone who reads the cells; the strip's own hit tests ask cellLayout.
    cell.cellLeft = layout.cell.x();
    cell.cellTop = 0;
    cell.cellWidth = layout.cell.width();
    cell.cellHeight = layout.cell.height();
    if (layout.thumb.isEmpty())
        return true;
    const QRect thumb = layout.thumb;
    cell.cellThumbLeft = thumb.x();
    cell.cellThumbTop = thumb.y();
    cell.cellThumbWidth = thumb.width();
    cell.cellThumbHeight = thumb.height();

    painter.fillRect(layout.cell, cell.selected ? selectionColor : bgColor);
    if (cell.selected)
        painter.fillRect(QRect(thumb.x() - 1, 0, thumb.width() + 2, thumb.height() + 2), brandColour());
    painter.drawImage(thumb, cell.thumbnail);

    const int gh = layout.cell.height();
    const int lift = overflow ? overflowLift : 0;
    const qsizetype comments = cell.theSpread ? cell.theSpread->comments.size() : 0;
    if (comments > 0) {
        const QImage badge = loadBundlePicture(QStringLiteral("notification"));
        if (badge.isNull())
            return false;
        const int bx = thumb.x() + thumb.width() - badgeWidth - 5;
        const QString count = QString::number(comments);
        painter.setFont(ControlMaker::textFont(badgeTextPixels));
        const int dx = int((badgeWidth - painter.fontMetrics().horizontalAdvance(count)) / 2.0);
        painter.drawImage(QRect(bx, gh - 14 - lift, badgeWidth, badgeHeight), badge);
        painter.setPen(QColor::fromRgba(badgeTextColour));
        painter.drawText(QPoint(bx + dx, gh - 5 - lift), count);
    }

    const QString label = QStringLiteral("Spread ") + QString::number(cell.cellIndex + 1);
    painter.setFont(ControlMaker::textFont(labelPixels));
    const QFontMetrics metrics = painter.fontMetrics();
    const QString shown = metrics.elidedText(label, Qt::ElideRight, layout.cell.width());
    const int dx = std::max(0, int((layout.cell.width() - metrics.horizontalAdvance(shown)) / 2.0));
    painter.setPen(QColor::fromRgba(labelColour));
    painter.drawText(QPoint(layout.cell.x() + dx, gh - 4 - lift), shown);

    const bool replaceTarget = visiblePosition == dropIndex && dropIndexAction == actionReplace;
    if (!cell.selected && !replaceTarget)
        painter.fillRect(layout.cell, QColor::fromRgba(veilColour));
    if (replaceTarget) {
        const QImage marker = loadBundlePicture(QStringLiteral("replacespread"));
        if (marker.isNull())
            return false;
        painter.fillRect(thumb, QColor::fromRgba(shadeColour));
        const QSize art = sizeInPoints(marker);
        painter.drawImage(QPoint(int((thumb.width() - art.width()) / 2.0 + thumb.x()),
                                 int((thumb.height() - art.height()) / 2.0 + thumb.y())),
                          marker);
    }
    return true;
}

void ImageBrowser::paintDropMarker(QPainter& painter) {
    if (dropIndexAction != actionInBetween)
        return;
    const QImage marker = loadBundlePicture(QStringLiteral("spreadreorder"));
    if (marker.isNull())
        return;
    const int markerWidth = sizeInPoints(marker).width();
    int mx = dropIndicator;
    if (dropIndicator < markerWidth && m_scrollValue == 0)
        mx = 0;
    else if (dropIndicator > width() - markerWidth)
        mx = width() - markerWidth;
    painter.drawImage(QPoint(mx, 0), marker);
}
