#pragma once

#include <QImage>
#include <QString>

#include "records.h"

/// One cell of the spread strip: the spread it shows, its thumbnail and its place.
class QzCell final {
public:
    int cellHeight = 0;
    int cellIndex = 0;
    int cellLeft = 0;
    int cellThumbHeight = 0;
    int cellThumbLeft = 0;
    int cellThumbTop = 0;
    int cellThumbWidth = 0;
    int cellTop = 0;
    int cellWidth = 0;
    QString fileName;
    QString filePath;
    bool hover = false;
    bool selected = false;
    SpreadPtr theSpread;
    QImage thumbnail;
};

using QzCellPtr = std::shared_ptr<QzCell>;
