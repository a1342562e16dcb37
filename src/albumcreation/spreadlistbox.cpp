/*
 * Lists spread files as rows of one fixed height, painted by a private delegate. Each item carries
 * its path, size text and thumbnail in custom roles. Rows can be reordered by internal move, while
 * local files dragged in from elsewhere are accepted and passed on as dropObject instead of being
 * inserted. Key presses are reported through keyDown before the list handles them, and the page
 * reads paths and size texts back by row.
 */
#include "spreadlistbox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app.h"
#include "controlmaker.h"
#include "moduleimage.h"

namespace {
constexpr int thumbnailMargin = 10;
constexpr int textInset = 6;
// Baselines are measured from the top of the row: the name sits above the size.
constexpr int nameBaseline = 28;
constexpr int sizeBaseline = 41;
const QColor nameColour(0x66, 0x66, 0x66);
const QColor sizeColour(0xAA, 0xAA, 0xAA);

/// Paints a row as the page wants it: control background (brand colour when selected), the
/// thumbnail centred in the left column, and the name over the size in the right one.
class SpreadRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row gets the same height, which setUniformItemSizes relies on.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), SpreadListBox::rowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const QRect row = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(row, selected ? App::get().brandColor : App::get().dayModeControlBackground);
        // The thumbnail gets the fixed left column; text starts after it plus the inset.
        const QRect cell(row.left(), row.top(), SpreadListBox::thumbnailColumnWidth, row.height());
        paintThumbnail(*painter, cell, index.data(SpreadListBox::ThumbnailRole).value<QImage>());
        // Clamped at zero so that a row narrower than the thumbnail column never asks for a
        // negative elision width.
        const int textWidth = std::max(0, row.width() - SpreadListBox::thumbnailColumnWidth - textInset);
        const int x = row.left() + SpreadListBox::thumbnailColumnWidth + textInset;
        const QFont font = ControlMaker::textFont(ControlMaker::bodyText);
        painter->setFont(font);
        const QFontMetrics metrics(font);
        painter->setPen(nameColour);
        painter->drawText(
            x, row.top() + nameBaseline,
            metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
        painter->setPen(sizeColour);
        painter->drawText(x, row.top() + sizeBaseline,
                          metrics.elidedText(index.data(SpreadListBox::SizeTextRole).toString(),
                                             Qt::ElideRight, textWidth));
        painter->restore();
    }

private:
    // Fits the picture by aspect ratio into the cell less the margin on every side and centres it,
    // so a picture narrower than the box leaves equal gaps to its left and right.
    static void paintThumbnail(QPainter& painter, const QRect& cell, const QImage& picture) {
        if (picture.isNull())
            return;
        const double boxW = cell.width() - 2 * thumbnailMargin;
        const double boxH = cell.height() - 2 * thumbnailMargin;
        const int w = int(ModuleImage::getAspectRatioWidth(picture.width(), picture.height(), boxW, boxH));
        const int h = int(ModuleImage::getAspectRatioHeight(picture.width(), picture.height(), boxW, boxH));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRect(cell.left() + (cell.width() - w) / 2, cell.top() + (cell.height() - h) / 2, w, h), picture);
    }
};
} // namespace

SpreadListBox::SpreadListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new SpreadRowDelegate(this));
    // Single selection; the page's key handler removes only the first selected row anyway.
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Dragging within the list reorders rows, and that row order is the order in which the page
    // reads and uploads spreads.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
}

// The whole viewport is filled first, then the base class draws the rows over it.
void SpreadListBox::paintEvent(QPaintEvent* event) {
    // The rows below the last file show the control background as the filled ones do.
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), App::get().dayModeControlBackground);
    }
    QListWidget::paintEvent(event);
}

void SpreadListBox::appendRow(const QString& filePath, const QString& rowSizeText, const QImage& thumbnail) {
    auto* item = new QListWidgetItem(QFileInfo(filePath).fileName());
    item->setData(PathRole, filePath);
    item->setData(SizeTextRole, rowSizeText);
    item->setData(ThumbnailRole, thumbnail);
    // Without ItemIsDropEnabled an internal move can place a row only between others, never onto
    // one.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    addItem(item);
}

QString SpreadListBox::path(int row) const {
    const QListWidgetItem* it = item(row);
    // An out-of-range row gives an empty path; sizeText below does the same.
    return it ? it->data(PathRole).toString() : QString();
}

QString SpreadListBox::sizeText(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(SizeTextRole).toString() : QString();
}

// True as soon as one URL is a local file; the page's drop handler still filters out the rest.
bool SpreadListBox::carriesFiles(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

void SpreadListBox::dragEnterEvent(QDragEnterEvent* event) {
    // A drag from this list itself is a reorder and goes to QListWidget; outside drags carrying
    // files are accepted here instead.
    if (event->source() != this && carriesFiles(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QListWidget::dragEnterEvent(event);
}

void SpreadListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this && carriesFiles(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QListWidget::dragMoveEvent(event);
}

void SpreadListBox::dropEvent(QDropEvent* event) {
    // External files are not inserted here: dropObject hands them to the page, which reads them
    // and appends rows.
    if (event->source() != this && carriesFiles(event->mimeData())) {
        event->acceptProposedAction();
        emit dropObject(event->mimeData());
        return;
    }
    QListWidget::dropEvent(event);
}

void SpreadListBox::keyPressEvent(QKeyEvent* event) {
    // keyDown is emitted before the default handling, so the page's handler runs first and
    // QListWidget still receives the key afterwards.
    emit keyDown(event->key());
    QListWidget::keyPressEvent(event);
}
