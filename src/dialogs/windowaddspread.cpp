/*
 * A sheet dialog that takes one JPEG, dropped or chosen, previews it, and inserts it into the
 * album that was current when the dialog opened, at the position picked from the pop-up built from
 * mi. The constructor records that album and its spread ids. The Add action refuses unless the
 * main window still shows that album with the same ids, nothing is loading or changing, and the
 * strip has one cell per spread. The insert runs through wm->addSpread inside a DialogRun scope,
 * with the buttons, Escape and closing held off by m_addUnderWay. Afterwards one strip cell is
 * inserted in place when the strip is otherwise in step; otherwise the album is reloaded.
 */
#include "windowaddspread.h"

#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>

#include "app.h"
#include "bundlepictures.h"
#include "controlmaker.h"
#include "dialogcontrols.h"
#include "dialogrun.h"
#include "drawqzpopup.h"
#include "imagebrowser.h"
#include "moduleimage.h"
#include "qzbutton.h"
#include "spreadfiles.h"
#include "system.h"
#include "windowmainbase.h"

namespace {
const QColor captionColour(0xB8, 0xB8, 0xB8);
const QColor headingColour(0x33, 0x33, 0x33);
const QColor hintColour(0xC0, 0xC0, 0xC0);
/// The strip fits a thumbnail into this width and its own height less the margin.
constexpr double stripThumbBoxWidth = 500;
constexpr int stripThumbHeightMargin = 10;
constexpr int previewMargin = 10;

// A function-local static shared by every instance: setMenuResponder sets it, and each pop-up
// click reads it, so a responder stays in force until it is replaced with an empty one.
std::function<int(const QStringList&)>& menuResponder() {
    static std::function<int(const QStringList&)> responder;
    return responder;
}
} // namespace

WindowAddSpread::WindowAddSpread(WindowMainBase* mainWindow)
    : QDialog(mainWindow, Qt::Sheet), wm(mainWindow) {
    setObjectName(QStringLiteral("WindowAddSpread"));
    setWindowTitle(QStringLiteral("Add Spread"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(600, 414);
    // Without a main window m_album stays null, and Add then beeps.
    if (mainWindow)
        m_album = mainWindow->currentAlbum;
    // The ids are taken now; Add compares them again to detect spreads added, moved or deleted in
    // the meantime.
    if (m_album)
        m_listedIds = spreadIdsOf(m_album->spreads);
    CreateControls();
}

void WindowAddSpread::CreateControls() {
    QzButtonEditAlbum = ControlMaker::placed(ControlMaker::pictureButton(this, "QzButtonEditAlbum",
                                                                         QStringLiteral("greyupdate"),
                                                                         ControlMaker::buttonBackground),
                                             QRect(391, 321, 120, 33));
    QzButtonCancel =
        ControlMaker::placed(ControlMaker::pictureButton(this, "QzButtonCancel", QStringLiteral("greycancel"),
                                                         ControlMaker::buttonBackground),
                             QRect(250, 321, 120, 33));
    Label2 = ControlMaker::placed(ControlMaker::label(this, "Label2", QStringLiteral("Position"),
                                                      ControlMaker::bodyText, captionColour),
                                  QRect(90, 88, 114, 21));
    Label6 = ControlMaker::placed(ControlMaker::label(this, "Label6", QStringLiteral("Add Spread"),
                                                      ControlMaker::headingText, headingColour, true),
                                  QRect(90, 45, 421, 20));
    CanvasStylePopup = new DialogCanvas(this);
    CanvasStylePopup->setObjectName(QStringLiteral("CanvasStylePopup"));
    CanvasStylePopup->setGeometry(198, 85, 313, 26);
    CanvasDrop2 = new DialogCanvas(this);
    CanvasDrop2->setObjectName(QStringLiteral("CanvasDrop2"));
    CanvasDrop2->setGeometry(89, 133, 421, 156);
    // The hint and the drop picture lie on the drop area, centred across it.
    LabelDropHere1 = ControlMaker::placed(
        ControlMaker::label(CanvasDrop2, "LabelDropHere1", QStringLiteral("Drag Spread Here"),
                            ControlMaker::headingText, hintColour, false, Qt::AlignCenter),
        QRect(240 - 89, 249 - 133, 119, 20));
    CanvasDrop1 = new DialogCanvas(CanvasDrop2);
    CanvasDrop1->setObjectName(QStringLiteral("CanvasDrop1"));
    // Coordinates are relative to CanvasDrop2: the dialog point (254,153) less the drop area's
    // origin (89,133) gives (165,20).
    CanvasDrop1->setGeometry(254 - 89, 153 - 133, 90, 90);
    ProgressWheel1 = new QProgressBar(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    // A range of 0 to 0 makes the bar a busy indicator with no value; setAddUnderWay shows it only
    // while the insert is out.
    ProgressWheel1->setRange(0, 0);
    ProgressWheel1->setTextVisible(false);
    ProgressWheel1->setGeometry(198, 321, 38, 33);
    ProgressWheel1->hide();

    connect(QzButtonEditAlbum, &QzButton::action, this, &WindowAddSpread::QzButtonEditAlbum_action);
    connect(QzButtonCancel, &QzButton::action, this, &WindowAddSpread::QzButtonCancel_action);
    CanvasStylePopup->Paint = [this](QPainter& g) { CanvasStylePopup_Paint(g); };
    CanvasStylePopup->MouseDown = [this](QPoint) { CanvasStylePopup_MouseDown(); };
    CanvasDrop2->Paint = [this](QPainter& g) { CanvasDrop2_Paint(g); };
    CanvasDrop2->DropObject = [this](const QStringList& files) { CanvasDrop2_DropObject(files); };
    CanvasDrop2->setAcceptDrops(true);
    CanvasDrop1->Paint = [this](QPainter& g) { CanvasDrop1_Paint(g); };
    CanvasDrop1->MouseDown = [this](QPoint) { CanvasDrop1_MouseDown(); };
}

void WindowAddSpread::setMenuResponder(std::function<int(const QStringList& texts)> responder) {
    menuResponder() = std::move(responder);
}

void WindowAddSpread::CanvasStylePopup_Paint(QPainter& g) {
    drawQzPopup(currentPositionString, g);
}

void WindowAddSpread::CanvasStylePopup_MouseDown() {
    QStringList texts;
    for (const MenuItem& item : mi)
        texts << item.Text;
    int chosen = -1;
    // A responder, when set, replaces the menu entirely, and its answer goes through the same
    // range check as a menu pick.
    if (const auto& responder = menuResponder()) {
        chosen = responder(texts);
    } else {
        QMenu menu(this);
        for (int i = 0; i < texts.size(); ++i)
            menu.addAction(texts[i])->setData(i);
        if (const QAction* picked = menu.exec(QCursor::pos()))
            chosen = picked->data().toInt();
    }
    // A -1 from a dismissed menu or from the responder, or any index outside mi, leaves the
    // position as it was.
    if (chosen < 0 || chosen >= mi.size())
        return;
    // The entry's Tag, not its menu index, becomes the insert index; Add later checks it against
    // the album's spread count.
    currentPositionIndex = mi[chosen].Tag;
    currentPositionString = mi[chosen].Text;
    CanvasStylePopup->update();
}

void WindowAddSpread::CanvasDrop2_Paint(QPainter& g) {
    const QRectF area = CanvasDrop2->rect();
    g.fillRect(area, App::get().dayModeControlBackground);
    if (spreadPicture.isNull())
        return;
    const double pw = spreadPicture.width();
    const double ph = spreadPicture.height();
    // The picture is fitted into the area less previewMargin and centred; a 421x156 area gives a
    // 411x146 box.
    const double boxW = area.width() - previewMargin;
    const double boxH = area.height() - previewMargin;
    const int w = int(ModuleImage::getAspectRatioWidth(pw, ph, boxW, boxH));
    const int h = int(ModuleImage::getAspectRatioHeight(pw, ph, boxW, boxH));
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRectF((area.width() - w) / 2.0, (area.height() - h) / 2.0, w, h), spreadPicture);
}

void WindowAddSpread::CanvasDrop2_DropObject(const QStringList& files) {
    // The insert under way sends the picture it was given; a new one would only mislead.
    if (m_addUnderWay)
        return;
    // Each dropped file goes through loadSpreadFolderItem in order, so a later file replaces an
    // earlier one.
    for (const QString& file : files)
        loadSpreadFolderItem(file);
}

void WindowAddSpread::CanvasDrop1_MouseDown() {
    if (m_addUnderWay)
        return;
    // The dialog deletes itself on close, and chooseOne may let events run, so the QPointer shows
    // whether the dialog still exists before any member is touched.
    const QPointer<WindowAddSpread> self(this);
    const QString chosen = SpreadFiles::chooseOne(this);
    if (!self)
        return;
    spreadFile = chosen;
    // A cancel leaves spreadFile empty, so Add beeps until another file is loaded.
    if (spreadFile.isEmpty()) {
        beep();
        return;
    }
    loadSpreadFolderItem(spreadFile);
}

void WindowAddSpread::CanvasDrop1_Paint(QPainter& g) {
    g.fillRect(CanvasDrop1->rect(), App::get().dayModeControlBackground);
    // The drop picture is loaded at the screen's Retina factor on each paint.
    const QImage picture = loadBundlePicture(QStringLiteral("dropspreadhere"), int(ModuleImage::Retina()));
    if (picture.isNull())
        return;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRectF(CanvasDrop1->rect()), picture);
}

void WindowAddSpread::loadSpreadFolderItem(const QString& file) {
    spreadFile = file;
    if (file.isEmpty()) {
        beep();
        return;
    }
    // The import is done at importWidth (2048). A failed import or a null picture beeps and leaves
    // the current preview in place.
    const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(spreadFile, importWidth);
    if (!import || import->Picture.isNull()) {
        beep();
        return;
    }
    // Once a picture is shown, the drop picture and hint are hidden; nothing in this dialog shows
    // them again.
    CanvasDrop1->hide();
    LabelDropHere1->hide();
    spreadPicture = import->Picture;
    CanvasDrop2->update();
}

// Both buttons are disabled with the flag; reject and closeEvent read the same flag to hold off
// Escape and closing.
void WindowAddSpread::setAddUnderWay(bool underWay) {
    m_addUnderWay = underWay;
    QzButtonEditAlbum->setEnabled(!underWay);
    QzButtonCancel->setEnabled(!underWay);
    ProgressWheel1->setVisible(underWay);
}

void WindowAddSpread::QzButtonEditAlbum_action() {
    if (m_addUnderWay)
        return;
    // currentPositionIndex starts at -1, so Add beeps until the opener or the pop-up sets a
    // position.
    if (spreadFile.isEmpty() || spreadPicture.isNull() || currentPositionIndex < 0 || !wm) {
        beep();
        return;
    }
    // Positions and cells belong to the album the dialog was opened on; while that album is still
    // coming in, or another change waits for the service, the strip is not yet one cell per spread,
    // and after its list failed on a new load it holds none of the album's spreads.
    if (!m_album || wm->currentAlbum != m_album || wm->Loading() || wm->spreadsChanging() ||
        wm->spreadListFailure() || currentPositionIndex > m_album->spreads.size() ||
        wm->ImageBrowser1->cells.size() != m_album->spreads.size()) {
        beep();
        return;
    }
    // Spreads added, moved or deleted since: "Before spread 3" would put it somewhere else.
    if (spreadIdsOf(m_album->spreads) != m_listedIds) {
        // The dialog stays open after the message; nothing is sent.
        App::get().MsgBoxVelbo(albumChangedMessage, false, true);
        return;
    }

    const QPointer<WindowAddSpread> self(this);
    const int index = int(currentPositionIndex);
    // addSpread gets this same pointer, and stripInStepAfterInsert later looks for it by identity
    // in the album's list.
    auto added = std::make_shared<spread>();
    added->id = -1;
    added->pic = spreadPicture;
    bool ok = false;
    {
        // Inside the scope the buttons are disabled and closing is refused. If the dialog was
        // deleted while addSpread waited, the guard returns before any member is touched.
        const DialogRun::Scope run;
        setAddUnderWay(true);
        ok = wm->addSpread(index, added);
        if (!self)
            return;
        setAddUnderWay(false);
    }
    // Only a successful insert that left the same album current touches the strip; in every other
    // case the dialog just closes.
    if (ok && wm && wm->currentAlbum == m_album) {
        // Either one new cell goes in at the index, or, when the strip does not match the album
        // apart from the new spread, the whole album is loaded again.
        if (stripInStepAfterInsert(added))
            insertStripCell(added);
        else
            wm->loadAlbum();
    }
    // Reached after the insert whatever its outcome.
    close();
}

bool WindowAddSpread::stripInStepAfterInsert(const SpreadPtr& added) const {
    const QList<QzCellPtr>& cells = wm->ImageBrowser1->cells;
    const QList<SpreadPtr>& spreads = m_album->spreads;
    const int index = int(currentPositionIndex);
    // After the insert the album must hold exactly one more spread than the strip has cells, and
    // the spread at the index must be the one just added.
    if (cells.size() + 1 != spreads.size() || spreads.value(index) != added)
        return false;
    // Cells are paired with spreads, skipping the new index: with index 1, cells A,C and spreads
    // A,N,C, cell 0 meets spread 0 and cell 1 meets spread 2.
    for (int i = 0, s = 0; i < cells.size(); ++i, ++s) {
        if (s == index)
            ++s;
        if (!cells[i] || cells[i]->theSpread != spreads[s])
            return false;
    }
    return true;
}

void WindowAddSpread::insertStripCell(const SpreadPtr& added) {
    ImageBrowser* strip = wm->ImageBrowser1;
    const int index = int(currentPositionIndex);
    auto cell = std::make_shared<QzCell>();
    // Cells are named by 1-based position: index 2 gives "Spread 3".
    cell->fileName = QStringLiteral("Spread ") + QString::number(index + 1);
    cell->selected = false;
    cell->theSpread = added;
    // The strip draws a thumbnail fitted into its cell; a scaled copy keeps the spread's full
    // picture out of the strip.
    const QImage picture = added->pic.image();
    if (!picture.isNull()) {
        // The box is stripThumbBoxWidth wide and the strip's height less the margin; a strip 110
        // high gives 500x100, a 3000x1000 picture fits as 300x100, and 300 times Retina goes to
        // scaleDown, never less than 1.
        const double boxHeight = strip->height() - stripThumbHeightMargin;
        const int w = int(ModuleImage::getAspectRatioWidth(picture.width(), picture.height(),
                                                           stripThumbBoxWidth, boxHeight));
        const int h = int(ModuleImage::getAspectRatioHeight(picture.width(), picture.height(),
                                                            stripThumbBoxWidth, boxHeight));
        const QImage thumbnail =
            ModuleImage::scaleDown(qint64(std::max({1, w, h})) * ModuleImage::Retina(), picture);
        // When scaling gives a null image, the full picture serves as the thumbnail.
        cell->thumbnail = thumbnail.isNull() ? picture : thumbnail;
    }
    strip->cells.insert(index, cell);
    // The insert shifts every later cell up by one, so every cellIndex is set again from its list
    // position.
    for (int i = 0; i < strip->cells.size(); ++i)
        strip->cells[i]->cellIndex = i;
    strip->drawBuffer();
}

void WindowAddSpread::QzButtonCancel_action() {
    if (m_addUnderWay)
        return;
    close();
}

// Escape lands here; while the insert is out, it is ignored.
void WindowAddSpread::reject() {
    if (m_addUnderWay)
        return;
    QDialog::reject();
}

void WindowAddSpread::closeEvent(QCloseEvent* event) {
    // The insert's answer would find the dialog gone, and its cell would never reach the strip.
    if (m_addUnderWay) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
