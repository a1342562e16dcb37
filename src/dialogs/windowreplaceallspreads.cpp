/*
 * Builds the "Replace Spreads" dialog, places its controls at fixed coordinates and moves them as
 * the window grows, and runs a Replace press through a series of checks before handing over to
 * replaceAllSpreadsOnServer. The constructor keeps the main window's current album and a copy of
 * its spread list, so later checks compare against what was current at opening. One run flag, set
 * through setRunUnderWay, disables the buttons and both lists and makes Cancel, reject and closing
 * do nothing until the run ends. Refusals are shown as message boxes built from the header's texts
 * and the two composed messages here.
 */
#include "windowreplaceallspreads.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>

#include "app.h"
#include "controlmaker.h"
#include "dialogcontrols.h"
#include "msgboxvelbowindow.h"
#include "qzbutton.h"
#include "qzprogressbar.h"
#include "replacelistbox.h"
#include "spreadfiles.h"
#include "spreadsizecheck.h"
#include "windowmainbase.h"

namespace {
const QColor background(0xEA, 0xEA, 0xEA);
const QColor textColour(0x33, 0x33, 0x33);
const QColor hintColour(0xC0, 0xC0, 0xC0);
// The size the controls' coordinates are written for; resizeEvent moves everything by how far the
// window differs from it.
constexpr int layoutWidth = 814;
constexpr int layoutHeight = 502;
// Children of Listbox1 are placed at dialog coordinates minus this frame's top-left corner,
// because they sit inside the list.
const QRect listbox1Frame(418, 99, 306, 288);
const QRect existingFrame(90, 99, 306, 288);

// Shows a modal yes/no box and returns the answer; because the box is modal, the caller must check
// afterwards that the dialog still exists.
bool ask(const QString& question, QWidget* parent) {
    MsgBoxVelboWindow box(question, true, true, parent);
    box.ShowModal();
    return box.result;
}
} // namespace

WindowReplaceAllSpreads::WindowReplaceAllSpreads(WindowMainBase* mainWindow)
    : QDialog(mainWindow, Qt::Sheet), wm(mainWindow) {
    setObjectName(QStringLiteral("WindowReplaceAllSpreads"));
    setWindowTitle(QStringLiteral("Replace Spreads"));
    setWindowModality(Qt::WindowModal);
    // Closing deletes the dialog, which is why code that waits on a modal box or yields holds a
    // QPointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The minimum sits just under the 814 by 502 layout, so resizeEvent's dx and dy can be
    // slightly negative, down to -14 and -2.
    setMinimumSize(800, 500);
    setMaximumSize(32000, 32000);
    resize(layoutWidth, layoutHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
    // Without a current album m_album stays null and the spread copy empty, and albumAsListed then
    // refuses every run.
    if (mainWindow && mainWindow->currentAlbum) {
        m_album = mainWindow->currentAlbum;
        // This copy is what albumAsListed later compares the album's spreads against, to notice
        // that they changed after the dialog opened.
        m_listedSpreads = m_album->spreads;
    }
    CreateControls();
    // Must follow CreateControls, since it hangs callbacks on the two lists and the drop canvas
    // that CreateControls makes.
    connectLists();
}

QString WindowReplaceAllSpreads::commentsFewerMessage() {
    return QStringLiteral("Your current album has comments, and you are replacing your album's spreads with "
                          "fewer spreads, please delete any unwanted spreads on the main window first.") +
           QStringLiteral("\n\n") +
           QStringLiteral("This will help keep any existing comments on the correct spread numbers");
}

QString WindowReplaceAllSpreads::commentsDifferentMessage() {
    return QStringLiteral("Your current album has comments, and the number of new spreads is different.") +
           QStringLiteral("\n\n") +
           QStringLiteral(
               "You should replace or add individual spreads by dragging them on the main window.");
}

void WindowReplaceAllSpreads::CreateControls() {
    QzButtonEditAlbum = ControlMaker::placed(ControlMaker::pictureButton(this, "QzButtonEditAlbum",
                                                                         QStringLiteral("greyupdate"),
                                                                         ControlMaker::buttonBackground),
                                             QRect(604, 409, 120, 33));
    QzButtonCancel =
        ControlMaker::placed(ControlMaker::pictureButton(this, "QzButtonCancel", QStringLiteral("greycancel"),
                                                         ControlMaker::buttonBackground),
                             QRect(462, 410, 120, 33));
    Label6 = ControlMaker::placed(ControlMaker::label(this, "Label6", QStringLiteral("Replace All Spreads"),
                                                      ControlMaker::headingText, textColour, true),
                                  QRect(90, 45, 226, 20));
    Label3 = ControlMaker::placed(ControlMaker::label(this, "Label3", QStringLiteral("New spreads"),
                                                      ControlMaker::bodyText, textColour),
                                  QRect(418, 71, 114, 21));
    Listbox1 = new ReplaceListBox(this);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setGeometry(listbox1Frame);
    Listbox1->setColumnWidths(165, 140);
    // The new-files list never shows a bar, but its scroll position still follows the existing
    // list through the mirrored scroll bars.
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are reordered by dragging them; files come in by drops from outside.
    Listbox1->setDragEnabled(true);
    Listbox1->setAcceptDrops(true);
    Listbox1->setDragDropMode(QAbstractItemView::DragDrop);
    Listbox1->setDefaultDropAction(Qt::MoveAction);
    Listbox1->setDropIndicatorShown(false);
    Listbox1->setMovement(QListView::Snap);
    // The drop picture and its hint lie over the new-files list, centred across it.
    CanvasDrop1 = new DialogCanvas(Listbox1);
    CanvasDrop1->setObjectName(QStringLiteral("CanvasDrop1"));
    // Dialog point 526,198 becomes 108,99 inside the list.
    CanvasDrop1->setGeometry(526 - listbox1Frame.left(), 198 - listbox1Frame.top(), 90, 90);
    LabelDropHere1 = ControlMaker::placed(
        ControlMaker::label(Listbox1, "LabelDropHere1", QStringLiteral("Drag Spreads Here"),
                            ControlMaker::systemText, hintColour, false, Qt::AlignCenter),
        QRect(511 - listbox1Frame.left(), 294 - listbox1Frame.top(), 119, 20));
    Listboxexisting = new ReplaceListBox(this);
    Listboxexisting->setObjectName(QStringLiteral("Listboxexisting"));
    Listboxexisting->setGeometry(existingFrame);
    Listboxexisting->setColumnWidths(167, 140);
    Listboxexisting->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QzProgressBar1 = new QzProgressBar(this);
    QzProgressBar1->setObjectName(QStringLiteral("QzProgressBar1"));
    QzProgressBar1->setGeometry(90, 428, 306, 14);
    // The run sets the bar to the share of new files done, as a percentage.
    QzProgressBar1->Maximum = 100;
    QzProgressBar1->min = 0;
    QzProgressBar1->setValue(0);
    QzProgressBar1->BGColorForStupidWindoze = background;
    QzProgressBar1->overRideBackgroundColor = false;
    // The bar and its label stay hidden until a run begins and are hidden again when it ends.
    QzProgressBar1->hide();
    LabelProgress = ControlMaker::placed(ControlMaker::label(this, "LabelProgress", QStringLiteral("Album"),
                                                             ControlMaker::smallText, Qt::black),
                                         QRect(90, 409, 306, 20));
    LabelProgress->hide();
    Label2 =
        ControlMaker::placed(ControlMaker::label(this, "Label2", QStringLiteral("Existing spreads on Velbo"),
                                                 ControlMaker::bodyText, textColour),
                             QRect(90, 71, 307, 21));

    connect(QzButtonEditAlbum, &QzButton::action, this, &WindowReplaceAllSpreads::QzButtonEditAlbum_action);
    connect(QzButtonCancel, &QzButton::action, this, &WindowReplaceAllSpreads::QzButtonCancel_action);
}

void WindowReplaceAllSpreads::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The constructor resizes before CreateControls runs, so a null Listbox1 means there are no
    // controls to place yet.
    if (!Listbox1)
        return;
    // At 1014 by 602, dx is 200 and dy 100: Replace moves to 804,509 and the new-files list to x
    // 618 with height 388.
    const int dx = width() - layoutWidth;
    const int dy = height() - layoutHeight;
    // The lists stretch downwards, the new-files list keeps to the right edge, and the buttons and
    // the progress stay below the lists.
    QzButtonEditAlbum->move(604 + dx, 409 + dy);
    QzButtonCancel->move(462 + dx, 410 + dy);
    Listbox1->setGeometry(listbox1Frame.left() + dx, listbox1Frame.top(), listbox1Frame.width(),
                          listbox1Frame.height() + dy);
    // The hint keeps its x inside the list, whose width does not change, and moves down by the
    // list's growth; the drop picture is not moved.
    LabelDropHere1->move(LabelDropHere1->x(), 294 - listbox1Frame.top() + dy);
    Listboxexisting->setGeometry(existingFrame.left(), existingFrame.top(), existingFrame.width(),
                                 existingFrame.height() + dy);
    // The bar and its label widen by dx and move down by dy.
    QzProgressBar1->setGeometry(90, 428 + dy, 306 + dx, 14);
    LabelProgress->setGeometry(90, 409 + dy, 306 + dx, 20);
}

void WindowReplaceAllSpreads::setRunUnderWay(bool underWay) {
    m_runUnderWay = underWay;
    // The flag is read by the button actions, reject and closeEvent; the buttons are disabled too,
    // so presses normally never reach them.
    QzButtonEditAlbum->setEnabled(!underWay);
    QzButtonCancel->setEnabled(!underWay);
    // The run works on the rows as they stood when it began.
    Listbox1->setEnabled(!underWay);
    Listboxexisting->setEnabled(!underWay);
}

void WindowReplaceAllSpreads::QzButtonEditAlbum_action() {
    // The run yields to the event loop between requests, so a press could otherwise start a second
    // run over the first.
    if (m_runUnderWay)
        return;
    const int n = Listbox1->ListCount();
    const int e = Listboxexisting->ListCount();
    // With comments the counts must match exactly: 10 existing and 8 new gives the "fewer"
    // message, 10 and 12 the "different" one. Without comments a mismatch only asks for
    // confirmation.
    if (n < 1) {
        App::get().MsgBoxVelbo(noFilesMessage, false, true);
        return;
    }
    if (albumHasComments()) {
        if (n < e) {
            App::get().MsgBoxVelbo(commentsFewerMessage(), false, true);
            return;
        }
        if (n != e) {
            App::get().MsgBoxVelbo(commentsDifferentMessage(), false, true);
            return;
        }
    } else if (n != e) {
        // The question box is modal, and the dialog may be closed, and so deleted, while it is
        // open.
        const QPointer<WindowReplaceAllSpreads> self(this);
        const bool yes = ask(n < e ? fewerQuestion : moreQuestion, this);
        if (!self || !yes)
            return;
    }
    QStringList sizeTexts;
    // Column 2 holds the size text that addFilesToListBox wrote, so the check works from those
    // texts alone.
    for (int row = 0; row < Listbox1->ListCount(); ++row)
        sizeTexts << Listbox1->Cell(row, 2);
    const SpreadSizeCheck sizes = SpreadSizeCheck::check(sizeTexts);
    // The pad flags are stored even when the check fails; the run reads them when it starts and
    // then resets them.
    padFirstSpread = sizes.padFirstSpread;
    padLastSpread = sizes.padLastSpread;
    if (!sizes.passed) {
        App::get().MsgBoxVelbo(sizesDifferMessage, false, true);
        return;
    }
    // The run makes its own checks, album as listed and files unchanged, before anything is sent.
    replaceAllSpreadsOnServer();
}

void WindowReplaceAllSpreads::QzButtonCancel_action() {
    if (m_runUnderWay)
        return;
    // Goes through closeEvent, which refuses while a run is under way.
    close();
}

void WindowReplaceAllSpreads::reject() {
    // Escape reaches QDialog through reject; returning here keeps the dialog open during a run.
    if (m_runUnderWay)
        return;
    QDialog::reject();
}

void WindowReplaceAllSpreads::closeEvent(QCloseEvent* event) {
    // The run writes into the dialog's progress and reads its rows until it ends.
    if (m_runUnderWay) {
        // Ignoring the event keeps the dialog, and with delete-on-close its memory, alive while
        // the run still writes to it.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
