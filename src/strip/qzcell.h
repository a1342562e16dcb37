#pragma once

#include <memory>

#include <QImage>
#include <QString>

#include "records.h"

/// One cell of the spread strip: the spread it shows, its thumbnail (a small scaled copy of the
/// spread's picture), its place in the strip and the rectangles of its last paint.
class QzCell final {
public:
    QString blogAlt;
    QString blogTitle;
    int cellHeight = 0;
    int cellIndex = 0; ///< the cell's position in the strip's cells
    int cellLeft = 0;
    int cellThumbHeight = 0;
    int cellThumbLeft = 0;
    int cellThumbTop = 0;
    int cellThumbWidth = 0;
    int cellTop = 0;
    int cellWidth = 0;
    QString fileName; ///< "Spread " and a number; nothing shows it
    QString filePath;
    bool hover = false;
    QString layoutString;
    bool selected = false;
    SpreadPtr theSpread;
    QImage thumbnail;
    QString warning;
};

using QzCellPtr = std::shared_ptr<QzCell>;
