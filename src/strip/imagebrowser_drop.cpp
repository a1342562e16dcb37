// The spread strip's drag and drop: reorder drags of its own cells and dropped JPEG files.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "app.h"
#include "filetypes1.h"
#include "imagebrowser.h"
#include "moduleimage.h"

namespace {
/// The reorder drag's own type; its data is the strip's token, a new line and the cell's index.
const QString reorderMimeType = QStringLiteral("application/x-velbo-strip-cell");
/// Every dropped file is decoded for upload at this width.
constexpr qint64 dropImportWidth = 2048;
// The insertion marker is drawn this many pixels left of the gap's edge. On an empty strip it sits
// at -5.
constexpr int markerOffset = 5;

/// Counts the Boolean events that are out to the host, for the length of one.
class HostCall {
public:
    // Raises the count of outstanding host calls for its own lifetime. The destructor lowers it
    // even when the handler throws, so waitingForHost does not stay true.
    explicit HostCall(int& calls) : m_calls(calls) { ++m_calls; }
    ~HostCall() { --m_calls; }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

private:
    int& m_calls;
};
} // namespace

// The process id and this widget's address in hexadecimal must both match before readDrag accepts
// a reorder.
QString ImageBrowser::dragToken() const {
    // Names this strip in this process, so another program's drag cannot pass for a reorder.
    return QStringLiteral("%1:%2")
        .arg(QCoreApplication::applicationPid())
        .arg(reinterpret_cast<quintptr>(this), 0, 16);
}

// The returned object is new. Once QDrag::setMimeData is given it, the drag owns it. The thumbnail
// is added only for an index of an existing cell that has one.
QMimeData* ImageBrowser::reorderMimeData(int index) const {
    auto* mime = new QMimeData;
    mime->setData(reorderMimeType, (dragToken() + QLatin1Char('\n') + QString::number(index)).toUtf8());
    if (index >= 0 && index < cells.size() && !cells[index]->thumbnail.isNull())
        mime->setImageData(cells[index]->thumbnail);
    return mime;
}

// A single URL that is not a local JPEG file turns the whole drag into DragKind::None, so no file
// of it is taken. A reorder needs exactly two lines: this strip's token and an integer. That index
// is range-checked later, in targetFits.
ImageBrowser::DragData ImageBrowser::readDrag(const QMimeData* mime) const {
    DragData data;
    if (!mime)
        return data;
    // Files first: a file drag that also carries text is still a file drag.
    if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (!url.isLocalFile() || !FileTypes1::Jpeg().matches(url.toLocalFile()))
                return data;
            data.files << url.toLocalFile();
        }
        if (!data.files.isEmpty())
            data.kind = DragKind::Files;
        return data;
    }
    if (!mime->hasFormat(reorderMimeType))
        return data;
    const QStringList parts = QString::fromUtf8(mime->data(reorderMimeType)).split(QLatin1Char('\n'));
    bool isNumber = false;
    const int index = parts.size() == 2 ? parts[1].toInt(&isNumber) : -1;
    if (parts.size() != 2 || parts[0] != dragToken() || !isNumber)
        return data;
    data.kind = DragKind::Reorder;
    data.sourceIndex = index;
    return data;
}

void ImageBrowser::clearTarget() {
    // With every part at -1 and m_targetLive false, dragMoveEvent and dropEvent refuse a drop
    // until a place is hit again.
    dropIndexAction.clear();
    dropIndex = -1;
    dropIndicator = -1;
    dropIndexForReal = -1;
    m_targetLive = false;
}

void ImageBrowser::setTarget(const QString& action, int visibleIndex, int realIndex, int indicator) {
    dropIndexAction = action;
    dropIndex = visibleIndex;
    dropIndexForReal = realIndex;
    dropIndicator = indicator;
    m_targetLive = true;
}

// State from an earlier drag is reset first, so a refused drag cannot reuse an older target or
// payload.
void ImageBrowser::dragEnterEvent(QDragEnterEvent* event) {
    m_drag = DragData();
    m_targetLive = false;
    if (disableDrag || waitingForHost()) {
        event->ignore();
        return;
    }
    m_drag = readDrag(event->mimeData());
    if (m_drag.kind == DragKind::None) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

// Scrolls when the pointer is within half a cell of an edge, by a third of that half. Example:
// cell width 160 gives an 80-pixel band and steps of about 26.7 pixels. The target is cleared, so
// the move event that scrolled is ignored, and the next move finds a fresh target in the new view.
bool ImageBrowser::autoScroll(int x) {
    const int h = effectiveCellWidth() / 2;
    const double step = h / 3.0;
    const int max = computeScrollMax();
    int next = m_scrollValue;
    if (m_scrollValue != 0 && x < h && dropIndex != 0)
        next = std::max(0, int(m_scrollValue - step));
    else if (m_scrollValue != max && x > width() - h && dropIndex != cells.size() - 1)
        next = std::min(max, int(m_scrollValue + step));
    else
        return false;
    setScrollValue(next);
    clearTarget();
    emit ChangeScroll(m_scrollValue);
    return true;
}

// Walks the visible cells, with j as the position in the visible list and i as the real index.
// Example: a cell at 0, width 160, thumbnail from 10 to 149: x = 5 inserts before i, x = 50
// replaces i, and x = 155 inserts after i. Past the last visible cell, the drop goes after it. An
// x that hits nothing leaves the earlier target as it was.
void ImageBrowser::targetFileDrag(int x) {
    // Nothing to hit on an empty strip: the file goes in as the first cell.
    if (cells.isEmpty()) {
        setTarget(actionInBetween, 0, 0, -markerOffset);
        emit debugging1(QStringLiteral("Inserting at Index: 0"));
        update();
        return;
    }
    const auto [first, last] = visibleRange();
    for (int i = std::max(0, first), j = 0; i <= last + 1 && i < cells.size(); ++i, ++j) {
        const QzCell& cell = *cells[i];
        const CellLayout layout = cellLayout(cell);
        const int left = layout.cell.x();
        const int cw = layout.cell.width();
        const QRect thumb = layout.thumb;
        const bool inside = left < x && x < left + cw;
        const bool lastVisible = i == last + 1 || i == cells.size() - 1;
        if (inside && !thumb.isEmpty() && thumb.x() < x && x < thumb.x() + thumb.width()) {
            setTarget(actionReplace, j, i, left + cw / 2);
            emit debugging1(QStringLiteral("Replacing Index: %1").arg(i));
        } else if (inside && !thumb.isEmpty() && x < thumb.x()) {
            setTarget(actionInBetween, j, i, left - markerOffset);
            emit debugging1(QStringLiteral("Inserting at Index: %1").arg(i));
        } else if (inside || (x > left + cw && lastVisible)) {
            setTarget(actionInBetween, j + 1, i + 1, left + cw - markerOffset);
            emit debugging1(QStringLiteral("Inserting at Index: %1").arg(i + 1));
        } else {
            continue;
        }
        update();
        return;
    }
}

// Over its own cell, the drag only marks that cell, with no new action. Otherwise the real index
// is counted as if the source were already removed, which suits QList::move. Example: source 2
// over the left half of cell 5 gives 4, and move(2, 4) puts it just before the old cell 5. The
// right half gives 5, and the cell lands after it.
void ImageBrowser::targetReorderDrag(int x, int sourceIndex) {
    const auto [first, last] = visibleRange();
    for (int t = std::max(0, first), j = 0; t <= last + 1 && t < cells.size(); ++t, ++j) {
        const CellLayout layout = cellLayout(*cells[t]);
        const int left = layout.cell.x();
        const int cw = layout.cell.width();
        if (!(left < x && x < left + cw))
            continue;
        const QString text = QString::number(sourceIndex);
        if (sourceIndex == t) {
            dropIndex = j;
            dropIndexForReal = t;
            m_targetLive = true;
        } else if (x < left + cw / 2.0) {
            setTarget(actionInBetween, j, sourceIndex > t ? t : t - 1, left - markerOffset);
            emit debugging1(QStringLiteral("StartIndex: ") + text + QStringLiteral(" Ending index: ") +
                            QString::number(dropIndexForReal));
        } else {
            setTarget(actionInBetween, j + 1, sourceIndex < t ? t : t + 1, left + cw - markerOffset);
            emit debugging1(QStringLiteral("StartIndex: ") + text + QStringLiteral(" End index: ") +
                            QString::number(dropIndexForReal));
        }
        update();
        return;
    }
}

// Drags are refused while disabled, while a host call is out, or when dragEnterEvent found no
// usable payload.
void ImageBrowser::dragMoveEvent(QDragMoveEvent* event) {
    if (disableDrag || waitingForHost() || m_drag.kind == DragKind::None) {
        event->ignore();
        return;
    }
    const int x = int(event->position().x());
    if (!autoScroll(x)) {
        if (m_drag.kind == DragKind::Files)
            targetFileDrag(x);
        else
            targetReorderDrag(x, m_drag.sourceIndex);
    }
    // Only a place this drag has hit may take the drop.
    if (m_targetLive)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageBrowser::dragLeaveEvent(QDragLeaveEvent* event) {
    clearTarget();
    m_drag = DragData();
    update();
    event->accept();
}

// The payload is read again from the drop itself, not taken from m_drag. The live flag is saved
// before m_drag is reset, and targetFits checks the target against the cells as they are at drop
// time.
void ImageBrowser::dropEvent(QDropEvent* event) {
    const DragData drag = readDrag(event->mimeData());
    const bool live = m_targetLive;
    m_drag = DragData();
    if (disableDrag || waitingForHost() || !live || !targetFits(drag)) {
        clearTarget();
        update();
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (drag.kind == DragKind::Reorder)
        dropReorder(drag.sourceIndex);
    else
        dropFiles(drag.files);
    drawBuffer();
    clearTarget();
    update();
}

// Example with 5 cells: an insert at 5 fits, because it goes after the last cell, but a
// replacement at 5 does not.
bool ImageBrowser::targetFits(const DragData& drag) const {
    const int n = int(cells.size());
    const int to = dropIndexForReal;
    switch (drag.kind) {
    case DragKind::Reorder:
        return drag.sourceIndex >= 0 && drag.sourceIndex < n && to >= 0 && to < n;
    case DragKind::Files:
        // An insert may go after the last cell; a replacement needs a cell.
        return dropIndexAction == actionReplace ? (to >= 0 && to < n) : (to >= 0 && to <= n);
    case DragKind::None:
        break;
    }
    return false;
}

// A missing handler counts as a refusal. While the handler runs, waitingForHost is true, so key,
// mouse and drag input is turned away.
bool ImageBrowser::ask(const std::function<bool(int, const SpreadPtr&)>& event, int index,
                       const SpreadPtr& spread) {
    if (!event)
        return false;
    HostCall call(m_hostCalls);
    return event(index, spread);
}

void ImageBrowser::dropReorder(int from) {
    const int to = dropIndexForReal;
    if (!spreadReordered)
        return;
    // The list is compared by cell pointers, so any cell the host swapped, added or removed during
    // the call shows up as a change.
    const QList<QzCellPtr> before = cells;
    bool accepted = false;
    {
        HostCall call(m_hostCalls);
        accepted = spreadReordered(from, to);
    }
    // Cells the host replaced while it answered are not ours to move.
    if (!accepted || cells != before)
        return;
    cells.move(from, to);
    renumber();
}

// Files are handled from last to first, so a failure at position j > 0 leaves files 0 to j - 1 of
// the drop untouched. Without an App instance, nothing is shown.
void ImageBrowser::reportFailedFile(const QString& file, int position) {
    const QString name = QFileInfo(file).fileName();
    QString message =
        QStringLiteral("\"%1\" could not be read as a JPEG picture, so it was not added.").arg(name);
    if (position > 0)
        message = QStringLiteral("\"%1\" could not be read as a JPEG picture. It was not added, and neither "
                                 "were the files before it in the drop.")
                      .arg(name);
    if (App::exists())
        App::get().MsgBoxVelbo(message, false, true);
}

// Shows the new picture, then asks the host. On refusal, the earlier thumbnail and picture are put
// back. It returns false only when the cell has no spread or the file gives no picture, so a
// refusal raises no error message. The index must be in range, which targetFits checked.
bool ImageBrowser::replaceFromFile(int index, const QString& file) {
    const QzCellPtr cell = cells[index];
    const SpreadPtr spread = cell->theSpread;
    const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(file, dropImportWidth);
    if (!spread || !import || import->Picture.isNull())
        return false;
    const QImage keptThumbnail = cell->thumbnail;
    const SpreadPicture keptPicture = spread->pic;
    cell->thumbnail = makeThumbnail(import->Picture);
    spread->pic = import->Picture;
    update();
    if (ask(spreadReplaced, index, spread)) {
        // The host may have put a picture of its own into the spread.
        cell->thumbnail = makeThumbnail(spread->pic);
        return true;
    }
    cell->thumbnail = keptThumbnail;
    spread->pic = keptPicture;
    return true;
}

// A replacement applies only to the last file, the first one handled. The other files are inserted
// at the same index, before the replaced cell. Example: dropping A, B, C on cell 3 replaces cell 3
// with C, then inserts B and A at 3, giving A, B, C.
void ImageBrowser::dropFiles(const QStringList& files) {
    const int index = dropIndexForReal;
    const bool replace = dropIndexAction == actionReplace;
    // Last to first: every insert goes in at the same index, so the files end in the drag's order.
    for (int j = int(files.size()) - 1; j >= 0; --j) {
        const QString& file = files[j];
        if (replace && j == files.size() - 1) {
            const QList<QzCellPtr> before = cells;
            if (!replaceFromFile(index, file)) {
                reportFailedFile(file, j);
                return;
            }
            if (cells != before)
                return;
            continue;
        }
        const std::optional<JpegImport> import =
            ModuleImage::importHighResolutionImage2(file, dropImportWidth);
        if (!import || import->Picture.isNull()) {
            reportFailedFile(file, j);
            return;
        }
        // The new spread gets id -1; what the host does with the id is up to its handler.
        auto spread = std::make_shared<::spread>();
        spread->id = -1;
        spread->pic = import->Picture;
        const QList<QzCellPtr> before = cells;
        const bool accepted = ask(spreadInserted, index, spread);
        if (cells != before)
            return; // the host has other cells now; this drop's place no longer exists
        // A file the host refuses is skipped, and the files before it in the drop are still
        // offered.
        if (!accepted)
            continue;
        auto cell = std::make_shared<QzCell>();
        // Unlike AddSpread, which names a cell by spread id, this name uses the insert position
        // plus one.
        cell->fileName = QStringLiteral("Spread ") + QString::number(index + 1);
        cell->theSpread = spread;
        cell->thumbnail = makeThumbnail(spread->pic);
        cells.insert(index, cell);
        renumber();
    }
}
