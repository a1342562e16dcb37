/*
 * Implements the replace list as a QListWidget whose items carry their texts, cell tags and
 * picture under custom roles, with a delegate that paints three cells per row through the window's
 * handlers. Column widths come from m_widths, and the last column takes the rest of the row. Keys,
 * double-clicks and outside drops go to the window's handlers, while a drag that starts in the
 * list is left to QListWidget so that it can reorder the rows.
 */
#include "replacelistbox.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "dialogcontrols.h"
#include "moduleimage.h"

namespace {
constexpr int columnCount = 3;
// The texts are kept under their own role, not the display role, so the base class never paints
// them itself.
constexpr int textsRole = Qt::UserRole + 1;
constexpr int cellTagsRole = Qt::UserRole + 2;
constexpr int rowTagRole = Qt::UserRole + 3;
/// A row tag is kept no larger than a cell can show on a double-density display.
constexpr int rowTagLongSide = 2 * 2 * ReplaceListBox::rowHeight;

/// Paints each row as three cells through the list's handlers, with the list's plain look where a
/// handler leaves a cell to it.
class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(ReplaceListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        for (int column = 0; column < columnCount; ++column) {
            // With widths 165 and 140 on a row from 0 to 599, the cells span 0 to 164, 165 to 304
            // and 305 to 599; the third is empty once the first two reach the right edge.
            const QRect cell = m_list->columnRect(option.rect, column);
            if (cell.isEmpty())
                continue;
            // Saving and restoring keeps one cell's clip and translation out of the next, and the
            // translation lets handlers draw from 0,0.
            painter->save();
            painter->setClipRect(cell);
            painter->translate(cell.topLeft());
            const QRect local(QPoint(0, 0), cell.size());
            // A background handler that returns true also takes over the selection highlight.
            bool painted =
                m_list->CellBackgroundPaint && m_list->CellBackgroundPaint(*painter, row, column, local);
            if (!painted && m_list->Selected(row))
                painter->fillRect(local, option.palette.highlight());
            const bool texted =
                m_list->CellTextPaint && m_list->CellTextPaint(*painter, row, column, local, 0, 0);
            // The default text is left-aligned and vertically centred, and the cell's clip cuts
            // off any text too long for it.
            if (!texted)
                painter->drawText(local, Qt::AlignLeft | Qt::AlignVCenter, m_list->Cell(row, column));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Every row is rowHeight tall whatever its content, which agrees with setUniformItemSizes.
        return QSize(option.rect.width(), ReplaceListBox::rowHeight);
    }

private:
    ReplaceListBox* m_list;
};
} // namespace

ReplaceListBox::ReplaceListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Scrolling by item makes the scroll bar's value a row index, which ScrollPosition and
    // setScrollPosition rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Starts with no drag mode; the items are still marked draggable, so a mode set later can
    // reorder them.
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

void ReplaceListBox::setColumnWidths(int first, int second) {
    m_widths = {first, second};
    viewport()->update();
}

QRect ReplaceListBox::columnRect(const QRect& row, int column) const {
    int left = row.left();
    // value gives 0 past the widths' end, so only the first two columns move the left edge.
    for (int c = 0; c < column; ++c)
        left += m_widths.value(c);
    const int width = column < m_widths.size() ? m_widths[column] : row.right() + 1 - left;
    return QRect(left, row.top(), std::max(0, width), row.height());
}

void ReplaceListBox::AddRow(const QStringList& texts) {
    auto* item = new QListWidgetItem(this);
    QStringList cells = texts;
    // Padding to three texts lets setCell index any column directly; texts past the third are kept
    // but never painted.
    while (cells.size() < columnCount)
        cells << QString();
    item->setData(textsRole, cells);
    // Three empty tags, so that setCellTag can assign any column without growing the list.
    item->setData(cellTagsRole, QVariantList(columnCount));
    item->setSizeHint(QSize(0, rowHeight));
    // A reordering drag moves the item whole: its texts, its cell tags and its row tag go with it.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
}

QString ReplaceListBox::Cell(int row, int column) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(textsRole).toStringList().value(column) : QString();
}

void ReplaceListBox::setCell(int row, int column, const QString& text) {
    QListWidgetItem* entry = item(row);
    if (!entry || column < 0 || column >= columnCount)
        return;
    QStringList cells = entry->data(textsRole).toStringList();
    cells[column] = text;
    entry->setData(textsRole, cells);
}

QVariant ReplaceListBox::CellTag(int row, int column) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(cellTagsRole).toList().value(column) : QVariant();
}

void ReplaceListBox::setCellTag(int row, int column, const QVariant& tag) {
    QListWidgetItem* entry = item(row);
    if (!entry || column < 0 || column >= columnCount)
        return;
    QVariantList tags = entry->data(cellTagsRole).toList();
    tags[column] = tag;
    entry->setData(cellTagsRole, tags);
}

QImage ReplaceListBox::RowTag(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(rowTagRole).value<QImage>() : QImage();
}

void ReplaceListBox::setRowTag(int row, const QImage& picture) {
    QListWidgetItem* entry = item(row);
    if (!entry)
        return;
    QImage kept = picture;
    // Only a picture whose long side is over 360 goes to scaleDown; if that gives a null image,
    // the original is kept.
    if (!kept.isNull() && std::max(kept.width(), kept.height()) > rowTagLongSide) {
        const QImage smaller = ModuleImage::scaleDown(rowTagLongSide, kept);
        if (!smaller.isNull())
            kept = smaller;
    }
    entry->setData(rowTagRole, kept);
}

void ReplaceListBox::RemoveRow(int row) {
    // takeItem gives null for a row out of range, and deleting null does nothing.
    delete takeItem(row);
}

int ReplaceListBox::ListIndex() const {
    const QList<QListWidgetItem*> chosen = selectedItems();
    // Selection is single, so the first selected item is the only one.
    return chosen.isEmpty() ? -1 : row(chosen.first());
}

void ReplaceListBox::setListIndex(int row) {
    // An index out of range, such as -1, clears the selection instead.
    if (row < 0 || row >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

bool ReplaceListBox::Selected(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry && entry->isSelected();
}

int ReplaceListBox::ScrollPosition() const {
    return verticalScrollBar()->value();
}

void ReplaceListBox::setScrollPosition(int row) {
    verticalScrollBar()->setValue(row);
}

void ReplaceListBox::keyPressEvent(QKeyEvent* event) {
    int code = 0;
    // Delete becomes 127 and Backspace 8; any other key gives its text's first UTF-16 unit, or 0
    // for keys with no text, such as arrows.
    if (event->key() == Qt::Key_Delete)
        code = 127;
    else if (event->key() == Qt::Key_Backspace)
        code = 8;
    else if (!event->text().isEmpty())
        code = event->text().at(0).unicode();
    // Only a handler that returns true keeps the key from the list, so arrow keys still move the
    // selection otherwise.
    if (KeyDown && KeyDown(code))
        return;
    QListWidget::keyPressEvent(event);
}

void ReplaceListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class runs first, so the clicked row is selected before DoubleClick runs.
    QListWidget::mouseDoubleClickEvent(event);
    if (DoubleClick)
        DoubleClick();
}

void ReplaceListBox::dragEnterEvent(QDragEnterEvent* event) {
    // A drag from this list is a reordering, and QListWidget handles it; drags from elsewhere
    // count only for their JPEG files.
    if (event->source() == this) {
        QListWidget::dragEnterEvent(event);
        return;
    }
    if (DropObject && !DialogControls::droppedJpegFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReplaceListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() == this) {
        QListWidget::dragMoveEvent(event);
        return;
    }
    if (DropObject && !DialogControls::droppedJpegFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReplaceListBox::dropEvent(QDropEvent* event) {
    if (event->source() == this) {
        QListWidget::dropEvent(event);
        return;
    }
    const QStringList files = DialogControls::droppedJpegFiles(event->mimeData());
    // Ignoring the drop tells the source that nothing was taken.
    if (!DropObject || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropObject(files);
}
