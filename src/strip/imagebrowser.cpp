// The spread strip's cells, layout, visible list and selection operations.
#include "imagebrowser.h"

#include <cmath>
#include <limits>

#include "moduleimage.h"

namespace {
/// The box a spread's picture is fitted into to size the cells: 500 points wide, the strip's height
/// less this high.
constexpr double cellBoxWidth = 500;
constexpr int cellBoxHeightMargin = 10;
/// Over width and height together, per unit of the display scale factor.
constexpr int thumbMarginPerScale = 21;
// Every thumbnail's top edge sits this many pixels below the strip's top, whatever the thumbnail's
// height.
constexpr int thumbTop = 1;
} // namespace

// Strong focus lets the arrow and delete keys reach keyPressEvent after a click or a tab. The drag
// and drop handlers are only called because drops are accepted here.
ImageBrowser::ImageBrowser(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

// Equal values return early, so a scroll bar that reports the same offset again does not rebuild
// the visible list.
void ImageBrowser::setScrollValue(int value) {
    if (value == m_scrollValue)
        return;
    m_scrollValue = value;
    drawBuffer();
}

// Fits the picture into the 500-wide box of the strip's height less 10 and takes the longer fitted
// side, at least 1. It then multiplies by the display scale factor. Example: fitted sizes of 400 x
// 200 with Retina() at 2 give a side of 800 pixels.
qint64 ImageBrowser::thumbnailSide(QSize picture) const {
    const double boxHeight = height() - cellBoxHeightMargin;
    const int fittedWidth =
        int(ModuleImage::getAspectRatioWidth(picture.width(), picture.height(), cellBoxWidth, boxHeight));
    const int fittedHeight =
        int(ModuleImage::getAspectRatioHeight(picture.width(), picture.height(), cellBoxWidth, boxHeight));
    const int side = std::max(std::max(1, fittedWidth), fittedHeight);
    return qint64(side) * ModuleImage::Retina();
}

// A null picture gives a null thumbnail, and cellLayout then leaves the cell's thumbnail rectangle
// empty, so nothing is drawn or hit.
QImage ImageBrowser::makeThumbnail(const QImage& picture) {
    if (picture.isNull())
        return QImage();
    return ModuleImage::scaleDown(thumbnailSide(picture.size()), picture);
}

QImage ImageBrowser::makeThumbnail(const SpreadPicture& picture) {
    if (picture.isNull())
        return QImage();
    const qint64 side = thumbnailSide(picture.size());
    // The decoder's own reduction does most of the work: a full-size decode of every spread of an
    // album would cost far more than its download.
    const QImage reduced = picture.reduced(int(std::min<qint64>(side, std::numeric_limits<int>::max())));
    return ModuleImage::scaleDown(side, reduced);
}

void ImageBrowser::AddSpread(const SpreadPtr& spread) {
    if (!spread)
        return;
    drawBuffer();
    auto cell = std::make_shared<QzCell>();
    if (!spread->pic.isNull()) {
        const QSize size = spread->pic.size();
        const int fitted = int(ModuleImage::getAspectRatioWidth(size.width(), size.height(), cellBoxWidth,
                                                                height() - cellBoxHeightMargin));
        // cellWidth is one value for every cell, so the last spread added with a picture sets the
        // width of the whole strip.
        cellWidth = std::max(1, fitted);
        cell->thumbnail = makeThumbnail(spread->pic);
    }
    cell->fileName = QStringLiteral("Spread ") + QString::number(spread->id);
    cell->theSpread = spread;
    cell->cellIndex = int(cells.size());
    cells.append(cell);
    emit ImageAddedProgressDone();
    drawBuffer();
}

// Unlike AddSpread, this leaves cellWidth as it is. It gives a null spread a cell named "Spread
// 0", so positions still match the list passed in.
void ImageBrowser::AddSpreads(const QList<SpreadPtr>& spreads) {
    if (cells.isEmpty() && !spreads.isEmpty())
        buffer = QImage();
    drawBuffer();
    int added = 0;
    for (const SpreadPtr& spread : spreads) {
        auto cell = std::make_shared<QzCell>();
        cell->fileName = QStringLiteral("Spread ") + QString::number(spread ? spread->id : 0);
        cell->theSpread = spread;
        if (spread && !spread->pic.isNull())
            cell->thumbnail = makeThumbnail(spread->pic);
        cell->cellIndex = int(cells.size());
        cells.append(cell);
        // Redraws only while the new cell starts left of the view's right edge. Example: scroll 0,
        // width 800, cell width 160: cells 0 to 4 redraw (4 x 160 = 640), cell 5 does not (800 is
        // not below 800).
        if (qint64(cell->cellIndex) * effectiveCellWidth() < qint64(m_scrollValue) + width())
            drawBuffer();
        emit ImageAddedProgress(++added, int(spreads.size()));
    }
    emit ImageAddedProgressDone();
    drawBuffer();
}

// cellLayout places each cell by its cellIndex, so after any insert, move or removal this must
// run, or cells draw and hit-test at their old places.
void ImageBrowser::renumber() {
    for (int i = 0; i < cells.size(); ++i)
        cells[i]->cellIndex = i;
}

// Example: scroll 250, cell width 160, strip width 800: first = floor(1.56) = 1 and last = min(1 +
// 5, count - 1). With no cells, last is -1.
std::pair<int, int> ImageBrowser::visibleRange() const {
    const double cw = effectiveCellWidth();
    const int first = int(std::floor(m_scrollValue / cw));
    const int last = int(std::min(first + std::ceil(width() / cw), double(cells.size() - 1)));
    return {first, last};
}

void ImageBrowser::drawBuffer() {
    // A strip that has no height yet keeps its old visible list.
    if (height() < 1)
        return;
    cellsToDraw.clear();
    const auto [first, last] = visibleRange();
    // A negative first cell means a negative offset, which shows nothing.
    for (int i = first; i <= last + 1; ++i) {
        if (i < 0 || i >= cells.size())
            break;
        cellsToDraw.append(cells[i]);
    }
    update();
}

ImageBrowser::CellLayout ImageBrowser::cellLayout(const QzCell& cell) const {
    const int cw = effectiveCellWidth();
    const int gh = height();
    // The x comes from cellIndex and the scroll offset, not from the cell's place in the list.
    const int x = cell.cellIndex * cw - m_scrollValue;
    CellLayout layout;
    layout.cell = QRect(x, 0, cw, gh);
    if (cell.thumbnail.isNull())
        return layout;
    const double pw = cell.thumbnail.width();
    const double ph = cell.thumbnail.height();
    // The margin is 21 pixels per unit of scale, taken from the cell's width or height.
    const int m = int(thumbMarginPerScale * ModuleImage::Retina());
    int tw = 0;
    int th = 0;
    // First fit to the box less the margin; the second try only when that overflows the whole cell.
    if (ph < pw) {
        tw = cw - m;
        th = int(ph / pw * tw);
        if (th > gh) {
            th = gh - m;
            tw = int(pw / ph * th);
        }
    } else {
        th = gh - m;
        tw = int(pw / ph * th);
        if (tw > cw) {
            tw = cw - m;
            th = int(ph / pw * tw);
        }
    }
    // Cells too small for the margin leave the thumbnail rectangle empty.
    if (tw < 1 || th < 1)
        return layout;
    const int tx = int(x + (cw - tw) / 2.0);
    layout.thumb = QRect(tx, thumbTop, tw, th);
    return layout;
}

int ImageBrowser::computeScrollMax() const {
    // Example: 10 cells of 160 in an 800-wide strip give 800. Cells that fit within the width give
    // 0. The 64-bit product keeps many wide cells from overflowing.
    const qint64 total = qint64(cells.size()) * effectiveCellWidth();
    return int(std::clamp<qint64>(total - width(), 0, std::numeric_limits<int>::max()));
}

// Redraws once for each cell it deselects.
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
    // The cell now at the removed index becomes the selected one. When the last cell was removed,
    // no index matches and nothing stays selected.
    cells.removeAt(index);
    for (int i = 0; i < cells.size(); ++i) {
        cells[i]->cellIndex = i;
        cells[i]->selected = i == index;
    }
    drawBuffer();
}

void ImageBrowser::fireCellDeselected(const QzCellPtr& cell, int) {
    drawBuffer();
    emit CellDeselected(cell);
}

// The visible list is rebuilt before the signal, so the host's handler sees the current drawing
// state.
void ImageBrowser::fireCellSelected(const QzCellPtr& cell, int) {
    drawBuffer();
    emit CellSelected(cell);
}

// The strip does not scroll itself: it emits ChangeScroll, and the host must pass the value back
// through setScrollValue. Example: cell width 160, width 800, scroll 0, index 6: left 960, right
// 1120, so the cell's right edge is aligned with an offset of 320.
void ImageBrowser::scrollToImage(const QzCellPtr&, int index) {
    const qint64 cw = effectiveCellWidth();
    const qint64 left = index * cw;
    const qint64 right = (index + 1) * cw;
    const qint64 s = m_scrollValue;
    if (s <= left && right <= s + width()) {
        drawBuffer();
        return;
    }
    if (left < s) {
        emit ChangeScroll(int(std::max<qint64>(0, left)));
        return;
    }
    emit ChangeScroll(int(std::max<qint64>(0, right - width())));
}

// Returns the lowest index if more than one cell is selected.
int ImageBrowser::SelectedCell() const {
    for (int i = 0; i < cells.size(); ++i) {
        if (cells[i]->selected)
            return i;
    }
    return -1;
}
