// The two lists of the "Replace Spreads" dialog: adding, dropping, deleting and opening new files,
// the cells' painting, the mirrored selection and scrolling, and the album's comments test.
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include "app.h"
#include "bundlepictures.h"
#include "controlmaker.h"
#include "coopthread.h"
#include "dialogcontrols.h"
#include "filetypes1.h"
#include "moduleimage.h"
#include "replacelistbox.h"
#include "spreadfiles.h"
#include "system.h"
#include "windowmainbase.h"
#include "windowreplaceallspreads.h"

namespace {
const QColor nameColour(0x66, 0x66, 0x66);
const QColor sizeColour(0xAA, 0xAA, 0xAA);
// Column 0's picture is fitted into the cell less this margin on every side.
constexpr int thumbnailMargin = 10;
constexpr int textIndent = 6;
// Offsets from the cell's top at which paintCellText draws the file name and, below it, the size
// text.
constexpr int nameBaseline = 28;
constexpr int sizeBaseline = 41;

/// Keeps one list's selection and top row on the other's: a row selected in either is selected in
/// both, so each new file stands beside the spread it replaces.
void mirror(ReplaceListBox* from, ReplaceListBox* to) {
    QObject::connect(from, &QListWidget::itemSelectionChanged, to, [from, to] {
        const int row = from->ListIndex();
        // Without the equality check the two mirrored connections would pass each change back and
        // forth; a cleared selection (row -1) is not copied.
        if (row < 0 || to->ListIndex() == row)
            return;
        // A row the other list lacks selects nothing there.
        to->setListIndex(row);
    });
    // The same guard keeps the two scroll bars from setting each other in a loop.
    QObject::connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to, [to](int value) {
        if (to->ScrollPosition() != value)
            to->setScrollPosition(value);
    });
}

// One name gives the singular sentence; several are joined with commas, as "a.jpg, b.jpg".
QString unreadableMessage(const QStringList& names) {
    if (names.size() == 1)
        return QStringLiteral("\"%1\" could not be read as a JPEG picture, so it was not added.")
            .arg(names.first());
    return QStringLiteral("These files could not be read as JPEG pictures, so they were not added: %1")
        .arg(names.join(QStringLiteral(", ")));
}
} // namespace

void WindowReplaceAllSpreads::connectLists() {
    // The lambdas capture this; the lists and canvas are children of the dialog and go with it.
    Listbox1->DoubleClick = [this] { Listbox1_DoubleClick(); };
    Listbox1->DropObject = [this](const QStringList& files) { Listbox1_DropObject(files); };
    Listbox1->KeyDown = [this](int key) { return Listbox1_KeyDown(key); };
    Listbox1->CellBackgroundPaint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return Listbox1_CellBackgroundPaint(g, row, column, cell);
    };
    Listbox1->CellTextPaint = [this](QPainter& g, int row, int column, const QRect& cell, int x, int y) {
        return Listbox1_CellTextPaint(g, row, column, cell, x, y);
    };
    Listboxexisting->CellBackgroundPaint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return Listboxexisting_CellBackgroundPaint(g, row, column, cell);
    };
    Listboxexisting->CellTextPaint = [this](QPainter& g, int row, int column, const QRect& cell, int x,
                                            int y) {
        return Listboxexisting_CellTextPaint(g, row, column, cell, x, y);
    };
    CanvasDrop1->Paint = [this](QPainter& g) { CanvasDrop1_Paint(g); };
    CanvasDrop1->MouseDown = [this](QPoint) { CanvasDrop1_MouseDown(); };
    // Files dropped on the drop picture go where the list's own drops go.
    CanvasDrop1->DropObject = [this](const QStringList& files) { Listbox1_DropObject(files); };
    CanvasDrop1->setAcceptDrops(true);
    // Wired both ways, so selecting row 3 in either list selects row 3 in the other.
    mirror(Listbox1, Listboxexisting);
    mirror(Listboxexisting, Listbox1);
}

void WindowReplaceAllSpreads::showDropHint(bool show) {
    CanvasDrop1->setVisible(show);
    LabelDropHere1->setVisible(show);
}

void WindowReplaceAllSpreads::addFilesToListBox(const QStringList& files) {
    const QPointer<WindowReplaceAllSpreads> self(this);
    QStringList unreadable;
    for (const QString& file : files) {
        // Files that are not JPEG are skipped silently; only JPEGs without a size are reported.
        if (FileTypes1::typeOf(file) != FileTypes1::Jpeg().name)
            continue;
        const SpreadFiles::Row read = SpreadFiles::readRow(file);
        // Reading a file can let events run, and the dialog may have been closed meanwhile.
        if (!self)
            return;
        // A file without a size could neither be checked against the others nor be uploaded.
        if (read.size.isEmpty()) {
            unreadable << QFileInfo(file).fileName();
            continue;
        }
        // Column 0 stays empty and shows the row tag's preview; column 1 is the name, column 2 the
        // size text that the size check and newFilesUnchanged compare against.
        Listbox1->AddRow({QString(), QFileInfo(file).fileName(), SpreadFiles::sizeText(read.size)});
        const int row = Listbox1->LastIndex();
        // The absolute path kept on column 1 is what the double-click, newFilesUnchanged and the
        // run read.
        Listbox1->setCellTag(row, 1, QFileInfo(file).absoluteFilePath());
        Listbox1->setRowTag(row, read.preview);
        // Yields between files so a large drop keeps the window responding; the dialog may be
        // closed during the yield.
        CoopThread::yieldNow();
        if (!self)
            return;
    }
    // The hint is hidden only once a row exists, so a drop of nothing readable leaves it shown.
    if (Listbox1->ListCount() > 0)
        showDropHint(false);
    // Unreadable names are reported together once, after every readable file was added.
    if (!unreadable.isEmpty())
        App::get().MsgBoxVelbo(unreadableMessage(unreadable), false, true);
}

void WindowReplaceAllSpreads::Listbox1_DropObject(const QStringList& files) {
    if (m_runUnderWay)
        return;
    addFilesToListBox(files);
}

void WindowReplaceAllSpreads::CanvasDrop1_MouseDown() {
    if (m_runUnderWay || !wm)
        return;
    const QPointer<WindowReplaceAllSpreads> self(this);
    // The import box is modal, so the dialog may be gone when it returns.
    const QStringList files = wm->ImportDialog();
    if (self)
        addFilesToListBox(files);
}

bool WindowReplaceAllSpreads::Listbox1_KeyDown(int key) {
    if (m_runUnderWay)
        return true;
    const int selected = Listbox1->ListIndex();
    // Either of the two key codes removes the selected row; removing row 2 of 5 selects the row
    // that moved up into 2, removing the last row 4 selects row 3, and removing the only row gives
    // min(0, -1) = -1, which clears the selection.
    if ((key == 127 || key == 8) && selected >= 0) {
        Listbox1->RemoveRow(selected);
        Listbox1->setListIndex(std::min(selected, Listbox1->ListCount() - 1));
    }
    // Checked on every key, so the hint comes back once the list is empty.
    if (Listbox1->ListCount() == 0)
        showDropHint(true);
    return false;
}

void WindowReplaceAllSpreads::Listbox1_DoubleClick() {
    const int row = Listbox1->ListIndex();
    if (row < 0)
        return;
    const QString path = Listbox1->CellTag(row, 1).toString();
    // Rows without a stored path, or whose file has gone, do nothing.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    openUrl(path);
}

bool WindowReplaceAllSpreads::paintCellBackground(ReplaceListBox* list, QPainter& g, int row, int column,
                                                  const QRect& cell) {
    // The base colour is laid first and the selection colour over it; the return says whether a
    // selection or picture was drawn.
    g.fillRect(cell, App::get().dayModeControlBackground);
    bool painted = false;
    if (list->Selected(row)) {
        g.fillRect(cell, App::get().brandColor);
        painted = true;
    }
    // Only column 0 carries a picture; rows past the list's end get only the background.
    if (column != 0 || row >= list->ListCount())
        return painted;
    const QImage picture = list->RowTag(row);
    if (picture.isNull())
        return painted;
    // A 165-wide, 100-high cell gives a 145 by 80 box; the helpers fit the picture into it by its
    // aspect ratio and it is centred in the cell.
    const double boxW = cell.width() - 2 * thumbnailMargin;
    const double boxH = cell.height() - 2 * thumbnailMargin;
    const int w = int(ModuleImage::getAspectRatioWidth(picture.width(), picture.height(), boxW, boxH));
    const int h = int(ModuleImage::getAspectRatioHeight(picture.width(), picture.height(), boxW, boxH));
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRectF(cell.left() + (cell.width() - w) / 2.0, cell.top() + (cell.height() - h) / 2.0, w, h),
                picture);
    return true;
}

bool WindowReplaceAllSpreads::paintCellText(ReplaceListBox* list, QPainter& g, int row, int column,
                                            const QRect& cell, int x) {
    // Other columns return true without drawing any text.
    if (column != 1)
        return true;
    const QFont font = ControlMaker::textFont(ControlMaker::bodyText);
    g.setFont(font);
    const QFontMetrics metrics(font);
    const int left = cell.left() + x + textIndent;
    // Clamped so a cell too narrow for any text elides to nothing instead of getting a negative
    // width.
    const int room = std::max(0, cell.right() - left);
    g.setPen(nameColour);
    g.drawText(left, cell.top() + nameBaseline, metrics.elidedText(list->Cell(row, 1), Qt::ElideRight, room));
    g.setPen(sizeColour);
    g.drawText(left, cell.top() + sizeBaseline, metrics.elidedText(list->Cell(row, 2), Qt::ElideRight, room));
    return true;
}

bool WindowReplaceAllSpreads::Listbox1_CellBackgroundPaint(QPainter& g, int row, int column,
                                                           const QRect& cell) {
    return paintCellBackground(Listbox1, g, row, column, cell);
}

bool WindowReplaceAllSpreads::Listbox1_CellTextPaint(QPainter& g, int row, int column, const QRect& cell,
                                                     int x, int) {
    return paintCellText(Listbox1, g, row, column, cell, x);
}

bool WindowReplaceAllSpreads::Listboxexisting_CellBackgroundPaint(QPainter& g, int row, int column,
                                                                  const QRect& cell) {
    return paintCellBackground(Listboxexisting, g, row, column, cell);
}

bool WindowReplaceAllSpreads::Listboxexisting_CellTextPaint(QPainter& g, int row, int column,
                                                            const QRect& cell, int x, int) {
    return paintCellText(Listboxexisting, g, row, column, cell, x);
}

void WindowReplaceAllSpreads::CanvasDrop1_Paint(QPainter& g) {
    // The bundle picture is stretched over the whole canvas; if it cannot be loaded only the
    // background shows.
    g.fillRect(CanvasDrop1->rect(), App::get().dayModeControlBackground);
    const QImage picture = loadBundlePicture(QStringLiteral("dropspreadhere"), int(ModuleImage::Retina()));
    if (picture.isNull())
        return;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRectF(CanvasDrop1->rect()), picture);
}

bool WindowReplaceAllSpreads::albumHasComments() const {
    // Reads the album the main window shows at the time of the call, not m_album; with no main
    // window or no album it answers false.
    const AlbumPtr shown = wm ? wm->currentAlbum : AlbumPtr();
    if (!shown)
        return false;
    for (const SpreadPtr& entry : shown->spreads) {
        // Null spread entries are skipped; only comments already held in memory count.
        if (entry && !entry->comments.isEmpty())
            return true;
    }
    return false;
}
