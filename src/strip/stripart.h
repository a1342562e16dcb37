#pragma once

#include <QImage>

/// The strip's small pictures, drawn in code: the comment badge, the picture laid over a thumbnail
/// that a drop would replace, and the insertion marker. Each is made at the display scale factor
/// and carries it as its device pixel ratio, so it is drawn at its size in points.
namespace stripart {

/// The comment badge's size in points.
constexpr int badgeWidth = 16;
constexpr int badgeHeight = 15;
/// The insertion marker's width in points; it stands centred on the boundary between two cells.
constexpr int markerWidth = 10;

QImage notification(int scale);
QImage replaceSpread(int scale);
QImage spreadReorder(int height, int scale);

} // namespace stripart
