#include "imagebrowser.h"

#include <QPainter>

ImageBrowser::ImageBrowser(QWidget* parent) : QWidget(parent) {}

void ImageBrowser::setScrollValue(int value) {
    m_scrollValue = value;
    drawBuffer();
}

void ImageBrowser::AddSpread(const SpreadPtr& spread) {
    auto cell = std::make_shared<QzCell>();
    cell->theSpread = spread;
    cell->cellIndex = int(cells.size());
    cell->fileName = QStringLiteral("Spread ") + QString::number(spread ? spread->id : 0);
    if (spread && !spread->pic.isNull())
        cell->thumbnail = spread->pic.image().scaledToHeight(120, Qt::SmoothTransformation);
    cells.append(cell);
    drawBuffer();
}

void ImageBrowser::ClearSelection() {
    for (const QzCellPtr& cell : cells) {
        if (cell->selected) {
            cell->selected = false;
            drawBuffer();
        }
    }
    lastSelectedIndex = -1;
}

void ImageBrowser::DeleteCell(int index) {
    if (index < 0 || index >= cells.size())
        return;
    cells.removeAt(index);
    for (int i = 0; i < cells.size(); ++i) {
        cells[i]->cellIndex = i;
        cells[i]->selected = i == index;
    }
    drawBuffer();
}

void ImageBrowser::drawBuffer() {
    if (height() < 1)
        return;
    cellsToDraw = cells;
    update();
}

void ImageBrowser::fireCellSelected(const QzCellPtr& cell, int) {
    drawBuffer();
    emit CellSelected(cell);
}

void ImageBrowser::scrollToImage(const QzCellPtr&, int) {}

int ImageBrowser::SelectedCell() const {
    for (int i = 0; i < cells.size(); ++i) {
        if (cells[i]->selected)
            return i;
    }
    return -1;
}

void ImageBrowser::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int x = -m_scrollValue;
    for (const QzCellPtr& cell : cellsToDraw) {
        const QRect box(x, 0, cellWidth, height());
        painter.fillRect(box, cell->selected ? QColor(0xFF, 0xCC, 0x00) : bgColor);
        if (!cell->thumbnail.isNull())
            painter.drawImage(box.adjusted(4, 4, -4, -20), cell->thumbnail);
        painter.drawText(box.adjusted(0, 0, 0, -2), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("Spread ") + QString::number(cell->cellIndex + 1));
        x += cellWidth;
    }
}
