/*
 * Paints the strip's three small pictures with QPainter into transparent premultiplied images.
 * Each function raises the scale to at least 1 and gets its canvas from blank, which holds the
 * point size times the scale in pixels and takes the scale as its device pixel ratio, so all
 * drawing coordinates stay in points.
 */
#include "stripart.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

namespace stripart {

namespace {

constexpr QRgb badgeFill = 0xFFFFCC00;
constexpr QRgb badgeEdge = 0xFFB38F00;
constexpr QRgb markerColour = 0xFFFFCC00;
constexpr QRgb markerEdge = 0xFF8A6E00;
constexpr int replaceSide = 40;

QImage blank(int width, int height, int scale) {
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

QImage notification(int scale) {
    scale = std::max(1, scale);
    QImage image = blank(badgeWidth, badgeHeight, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A speech bubble: a rounded body with a small tail at the lower left.
    QPainterPath bubble;
    // The body takes the top badgeHeight - 4 points, 11 of the 15. It is inset half a point so the
    // 1-point edge falls on whole pixels, and the tail fills the last 4 points.
    bubble.addRoundedRect(QRectF(0.5, 0.5, badgeWidth - 1, badgeHeight - 4), 3, 3);
    QPainterPath tail;
    tail.moveTo(3, badgeHeight - 4);
    tail.lineTo(3, badgeHeight - 0.5);
    tail.lineTo(7, badgeHeight - 4);
    tail.closeSubpath();
    painter.setPen(QPen(QColor::fromRgba(badgeEdge), 1));
    painter.setBrush(QColor::fromRgba(badgeFill));
    painter.drawPath(bubble.united(tail));
    return image;
}

QImage replaceSpread(int scale) {
    scale = std::max(1, scale);
    QImage image = blank(replaceSide, replaceSide, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawEllipse(QRectF(1, 1, replaceSide - 2, replaceSide - 2));
    // Two arcs with arrowheads: one picture goes, the other comes.
    const QRectF ring(10, 10, replaceSide - 20, replaceSide - 20);
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. Arcs of 140 degrees from 30 and from 210 leave
    // 40-degree gaps at the left and right, where the arrowheads sit.
    painter.drawArc(ring, 30 * 16, 140 * 16);
    painter.drawArc(ring, 210 * 16, 140 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QPointF left(ring.left(), ring.center().y());
    const QPointF right(ring.right(), ring.center().y());
    // Both heads follow the counterclockwise run of the arcs: down at the left end, up at the
    // right.
    painter.drawPolygon(QPolygonF({left + QPointF(-4, -3), left + QPointF(4, -3), left + QPointF(0, 3)}));
    painter.drawPolygon(QPolygonF({right + QPointF(-4, 3), right + QPointF(4, 3), right + QPointF(0, -3)}));
    return image;
}

QImage spreadReorder(int height, int scale) {
    scale = std::max(1, scale);
    height = std::max(1, height);
    QImage image = blank(markerWidth, height, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(markerEdge), 1));
    painter.setBrush(QColor::fromRgba(markerColour));
    const double mid = markerWidth / 2.0;
    // A 3-point shaft centred on the marker runs from 4 points below the top to 4 above the
    // bottom, meeting the triangles that point inward from each edge to a depth of 7.
    painter.drawRect(QRectF(mid - 1.5, 4, 3, height - 8));
    painter.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(markerWidth - 0.5, 0.5), QPointF(mid, 7)}));
    painter.drawPolygon(QPolygonF(
        {QPointF(0.5, height - 0.5), QPointF(markerWidth - 0.5, height - 0.5), QPointF(mid, height - 7)}));
    return image;
}

} // namespace stripart
