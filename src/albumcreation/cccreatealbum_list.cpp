// The album-creation page's spread list: adding files, drops, opening, removing and reading rows.
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "app.h"
#include "cccreatealbum.h"
#include "dropcanvas.h"
#include "filetypes1.h"
#include "spreadfile.h"
#include "spreadlistbox.h"
#include "system.h"

namespace {
// Listbox1_KeyDown turns Delete and Backspace into these codes; only whether the code is non-zero
// is used.
constexpr int deleteKeyCode = 127;
constexpr int backspaceKeyCode = 8;

const QString skippedFilesText =
    QStringLiteral("These files could not be read as JPEG pictures and were not added:\n");
} // namespace

// Files that FileTypes1 does not type as JPEG are dropped without a word; only typed JPEGs whose
// header or preview fails to read are named, all together in one message after the loop.
void CCCreateAlbum::addFilesToListBox(const QStringList& paths) {
    QStringList skipped;
    for (const QString& path : paths) {
        if (FileTypes1::typeOf(path) != FileTypes1::Jpeg().name)
            continue;
        const std::optional<SpreadFilePreview> preview = readSpreadFilePreview(path);
        if (!preview) {
            skipped << QFileInfo(path).fileName();
            continue;
        }
        Listbox1->appendRow(path, preview->sizeText, preview->thumbnail);
    }
    // Once any row exists the drop picture and its label are hidden so the list shows; an empty
    // result leaves them as they were.
    if (Listbox1->count() > 0) {
        CanvasDrop->hide();
        LabelDropHere->hide();
    }
    if (!skipped.isEmpty())
        App::get().MsgBoxVelbo(skippedFilesText + skipped.join(QLatin1Char('\n')), false, true);
}

void CCCreateAlbum::Listbox1_DropObject(const QMimeData* mime) {
    // Drops are ignored while the page is locked during Create, and URLs that are not local files
    // are left out.
    if (!mime || isLocked())
        return;
    QStringList files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    addFilesToListBox(files);
}

void CCCreateAlbum::Listbox1_DoubleClick() {
    const int row = Listbox1->currentRow();
    // Acts only when the current row is really selected and its file still exists, then opens it
    // with the system's handler.
    if (row < 0 || !Listbox1->currentItem() || !Listbox1->currentItem()->isSelected())
        return;
    const QString path = Listbox1->path(row);
    if (!QFileInfo(path).isFile())
        return;
    openUrl(QUrl::fromLocalFile(path).toString());
}

// Removes the first selected row only when the page is unlocked. The selection then stays at the
// same index, or at the new last row: removing row 4 of 5 rows leaves count 4, so next is 3. It
// always returns false.
bool CCCreateAlbum::Listbox1_KeyDown(int key) {
    const int code = key == Qt::Key_Delete ? deleteKeyCode : key == Qt::Key_Backspace ? backspaceKeyCode : 0;
    const QList<QListWidgetItem*> selected = Listbox1->selectedItems();
    if (code != 0 && !selected.isEmpty() && !isLocked()) {
        const int row = Listbox1->row(selected.first());
        // takeItem hands the item back without freeing it, so it is deleted here.
        delete Listbox1->takeItem(row);
        const int count = Listbox1->count();
        Listbox1->clearSelection();
        if (count > 0) {
            const int next = row <= count - 1 ? row : count - 1;
            Listbox1->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
        }
    }
    // Runs on every key, so the drop picture comes back whenever the list is empty.
    if (Listbox1->count() == 0) {
        CanvasDrop->show();
        LabelDropHere->show();
    }
    return false;
}

// These read straight through to the list; takeSnapshot copies paths and size texts from them row
// by row.
int CCCreateAlbum::rowCount() const {
    return Listbox1->count();
}

QString CCCreateAlbum::rowPath(int row) const {
    return Listbox1->path(row);
}

QString CCCreateAlbum::rowSizeText(int row) const {
    return Listbox1->sizeText(row);
}
