// The album-creation page's frame: its controls, how they follow the page's size, Cancel and clearing.
#include "cccreatealbum.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QLabel>
#include <QMimeData>
#include <QPalette>

#include "app.h"
#include "controlmaker.h"
#include "dropcanvas.h"
#include "emailtemplatepicker.h"
#include "qzbutton.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qzrectangle.h"
#include "qztextarea.h"
#include "qztextfield.h"
#include "spreadlistbox.h"
#include "windowmainbase.h"

namespace {
// paneBackground is also the tick box's and the Create button's background, so both blend into the
// page.
const QColor paneBackground(0xEA, 0xEA, 0xEA);
const QColor fieldBackground(0xF2, 0xF2, 0xF2);
const QColor darkText(0x33, 0x33, 0x33);
const QColor hintText(0xC0, 0xC0, 0xC0);
const QColor tickText(0x99, 0x99, 0x99);
const QColor cancelBackground(0xC0, 0xC0, 0xC0);

// Canvas1 sits 45 below the page's top and ends 20 above its bottom; the form inside it is laid
// out for a Canvas1 of 634 x 469, and the controls locked to its bottom keep these distances.
constexpr int canvasTop = 45;
// At the design height of 534, Canvas1 is 534 - 45 - 20 = 469 tall.
constexpr int canvasBottomGap = 20;
// Canvas1 keeps this width on every resize; only its height follows the page.
constexpr int canvasWidth = CCCreateAlbum::designWidth;
// In the design, the body ends at 335 + 104 = 439, which is 469 - 30.
constexpr int bodyBottomGap = 30;
// In the design, the list ends at 32 + 352 = 384, which is 469 - 85.
constexpr int listBottomGap = 85;
// In the design, the buttons end at 406 + 33 = 439, which is 469 - 30.
constexpr int buttonBottomGap = 30;
// In the design, the status line ends at 440 + 20 = 460, which is 469 - 9; the 10-high progress
// bar at 459 ends flush at 469.
constexpr int statusBottomGap = 9;
// centreDropHint lifts the drop area this far above the list's middle and puts the hint text this
// far below the drop area.
constexpr int dropHintLift = 4;
constexpr int dropHintGap = 4;
} // namespace

CCCreateAlbum::CCCreateAlbum(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CCCreateAlbum"));
    // Canvas1 is then built with the design height directly, not from a resize event.
    resize(designWidth, designHeight);
    // Without auto-fill, the pane colour set next would not be painted.
    setAutoFillBackground(true);
    ControlMaker::setColour(this, QPalette::Window, paneBackground);
    CreateControls();
}

CCCreateAlbum::~CCCreateAlbum() = default;

void CCCreateAlbum::CreateControls() {
    Canvas1 = new QWidget(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(0, canvasTop, canvasWidth, designHeight - canvasTop - canvasBottomGap);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    // Canvas1's Resize events reach eventFilter, which calls layoutCanvas to keep the
    // bottom-locked controls in place.
    Canvas1->installEventFilter(this);

    // Positions below are in Canvas1, which the whole form moves with.
    TextAreaBody = ControlMaker::placed(
        ControlMaker::bodyArea(Canvas1, "TextAreaBody", darkText, fieldBackground), QRect(0, 335, 306, 104));
    // Tab leaves the body instead of typing a tab, so the tab chain set below can continue to the
    // list.
    TextAreaBody->setTabChangesFocus(true);

    // Each grey box sits behind a field: the field is 8 pixels lower and ends at the box's bottom,
    // e.g. the album name's box spans 32 to 62 and the field spans 40 to 62.
    QzRectangle4 = ControlMaker::placed(ControlMaker::box(Canvas1, "QzRectangle4", fieldBackground),
                                        QRect(0, 285, 306, 30));
    QzRectangle1 = ControlMaker::placed(ControlMaker::box(Canvas1, "QzRectangle1", fieldBackground),
                                        QRect(0, 73, 306, 30));
    QzRectangle2 = ControlMaker::placed(ControlMaker::box(Canvas1, "QzRectangle2", fieldBackground),
                                        QRect(0, 114, 306, 30));
    QzRectangle3 = ControlMaker::placed(ControlMaker::box(Canvas1, "QzRectangle3", fieldBackground),
                                        QRect(0, 155, 306, 30));
    Rectangle1 = ControlMaker::placed(ControlMaker::box(Canvas1, "Rectangle1", fieldBackground),
                                      QRect(0, 32, 306, 30));

    QzButtonCancel =
        ControlMaker::placed(ControlMaker::pictureButton(Canvas1, "QzButtonCancel",
                                                         QStringLiteral("greycancel"), cancelBackground),
                             QRect(352, 406, 120, 33));
    QzButtonCancel->setCaption(QStringLiteral("Cancel"));

    Listbox1 = new SpreadListBox(Canvas1);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setGeometry(328, 32, 306, 352);
    // The list's Resize events make eventFilter recentre the drop area and its hint text.
    Listbox1->installEventFilter(this);

    // The drop hint lies over the list, in the same frame as the list, so that the main window's
    // centring (list height, list top) places it on the list's middle.
    LabelDropHere = ControlMaker::placed(ControlMaker::label(Canvas1, "LabelDropHere",
                                                             QStringLiteral("Drag Spreads Here"),
                                                             ControlMaker::headingText, hintText, false),
                                         QRect(422, 262, 119, 20));
    LabelDropHere->setAlignment(Qt::AlignCenter);
    // Drops on the hint text are taken in eventFilter, because the label lies over the list and
    // would otherwise catch them.
    LabelDropHere->setAcceptDrops(true);
    LabelDropHere->installEventFilter(this);
    CanvasDrop = new DropCanvas(Canvas1);
    CanvasDrop->setObjectName(QStringLiteral("CanvasDrop"));
    CanvasDrop->setGeometry(436, 168, 90, 90);

    Label2 = ControlMaker::placed(ControlMaker::label(Canvas1, "Label2", QStringLiteral("Create Album"),
                                                      ControlMaker::headingText, darkText, true),
                                  QRect(0, 0, 306, 20));
    Label3 = ControlMaker::placed(ControlMaker::label(Canvas1, "Label3", QStringLiteral("Email Your Client"),
                                                      ControlMaker::headingText, darkText, true),
                                  QRect(26, 208, 226, 20));
    // The tick box spans the label's row, so a click on the label's text toggles it.
    QzRadioBox1 = new QzRadioBox(Canvas1);
    QzRadioBox1->setObjectName(QStringLiteral("QzRadioBox1"));
    QzRadioBox1->setGeometry(2, 209, 306, 20);
    // The caption stays empty because Label3 supplies the visible text on the same row.
    QzRadioBox1->setCaption(QString());
    // Ticked from the start, so the subject and body begin enabled.
    QzRadioBox1->setState(true);
    QzRadioBox1->setBgcolor(paneBackground);
    QzRadioBox1->setTextColor(tickText);
    // No focus keeps the tick box out of the tab chain set below.
    QzRadioBox1->setFocusPolicy(Qt::NoFocus);

    TextFieldalbumname =
        ControlMaker::placed(ControlMaker::field(Canvas1, "TextFieldalbumname", QStringLiteral("Album Name"),
                                                 darkText, fieldBackground),
                             QRect(0, 40, 306, 22));
    TextFieldclientEmail =
        ControlMaker::placed(ControlMaker::field(Canvas1, "TextFieldclientEmail",
                                                 QStringLiteral("Client Email"), darkText, fieldBackground),
                             QRect(0, 122, 306, 22));
    TextFieldclientName =
        ControlMaker::placed(ControlMaker::field(Canvas1, "TextFieldclientName",
                                                 QStringLiteral("Client Name"), darkText, fieldBackground),
                             QRect(0, 81, 306, 22));
    TextFieldClientPW = ControlMaker::placed(ControlMaker::field(Canvas1, "TextFieldClientPW",
                                                                 QStringLiteral("Client Password"), darkText,
                                                                 fieldBackground),
                                             QRect(0, 163, 306, 22));
    TextFieldSubject =
        ControlMaker::placed(ControlMaker::field(Canvas1, "TextFieldSubject", QStringLiteral("Subject"),
                                                 darkText, fieldBackground),
                             QRect(0, 293, 306, 22));
    // Clearing the album fields keeps this default subject; only emptyForSignOut without a current
    // template clears it.
    TextFieldSubject->setText(QStringLiteral("Your album is ready to view!"));

    QzButtonCreateAlbum =
        ControlMaker::placed(ControlMaker::pictureButton(Canvas1, "QzButtonCreateAlbum",
                                                         QStringLiteral("velboitbutton"), paneBackground),
                             QRect(494, 406, 140, 33));

    // The picker gets the page as its EmailTemplateHost, through which it loads templates back
    // into the page.
    CanvasETs = new EmailTemplatePicker(*this, Canvas1);
    CanvasETs->setObjectName(QStringLiteral("CanvasETs"));
    CanvasETs->setGeometry(0, 244, 306, 26);

    // Hidden until a run shows it; its placeholder text is replaced before use.
    LabelStatus = ControlMaker::placed(ControlMaker::label(Canvas1, "LabelStatus", QStringLiteral("Untitled"),
                                                           ControlMaker::smallText, darkText, false),
                                       QRect(0, 440, 306, 20));
    LabelStatus->hide();
    ProgressBar1 = new QzProgressBar(Canvas1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 459, 634, 10);
    // The bar reads progress as a percentage from 0 to 100.
    ProgressBar1->Maximum = 100;
    ProgressBar1->min = 0;
    ProgressBar1->BGColorForStupidWindoze = Qt::black;
    ProgressBar1->overRideBackgroundColor = false;
    ProgressBar1->setValue(0);
    ProgressBar1->hide();

    // Tab follows the fields from top to bottom (name at 40, client name at 81, e-mail at 122,
    // password at 163), then the subject, the body and the list.
    setTabOrder(TextFieldalbumname, TextFieldclientName);
    setTabOrder(TextFieldclientName, TextFieldclientEmail);
    setTabOrder(TextFieldclientEmail, TextFieldClientPW);
    setTabOrder(TextFieldClientPW, TextFieldSubject);
    setTabOrder(TextFieldSubject, TextAreaBody);
    setTabOrder(TextAreaBody, Listbox1);

    connect(QzButtonCancel, &QzButton::action, this, &CCCreateAlbum::QzButtonCancel_action);
    connect(QzButtonCreateAlbum, &QzButton::action, this, &CCCreateAlbum::QzButtonCreateAlbum_action);
    connect(Listbox1, &SpreadListBox::dropObject, this, &CCCreateAlbum::Listbox1_DropObject);
    connect(Listbox1, &SpreadListBox::keyDown, this, &CCCreateAlbum::Listbox1_KeyDown);
    // The lambda drops the item argument, since the handler takes none.
    connect(Listbox1, &QListWidget::itemDoubleClicked, this, [this] { Listbox1_DoubleClick(); });
    // A drop on the drop area is handled like a drop on the list.
    connect(CanvasDrop, &DropCanvas::dropObject, this, &CCCreateAlbum::Listbox1_DropObject);
    // Locked, the drop area is disabled and takes no press.
    connect(CanvasDrop, &DropCanvas::mouseDown, this, &CCCreateAlbum::CanvasDrop_MouseDown);
    connect(QzRadioBox1, &QzRadioBox::valuedChanged, this, &CCCreateAlbum::QzRadioBox1_valuedChanged);
    // Any edit of these four fields rebuilds the body; the subject and the body themselves are not
    // watched.
    for (QzTextField* field :
         {TextFieldalbumname, TextFieldclientEmail, TextFieldclientName, TextFieldClientPW})
        connect(field, &QLineEdit::textChanged, this, &CCCreateAlbum::buildEmailBody);
}

void CCCreateAlbum::QzButtonCancel_action() {
    // Only the album and upload clients are closed; socketForEmail is left as it is.
    SocketVelboCreateAlbum.close();
    SocketVelboUploadNewSpread.close();
    clearAlbumFields();
    hide();
    emit cancelled();
}

void CCCreateAlbum::clearAlbumFields() {
    // takeItem only detaches a row, so each one is deleted here; taking from the end means no
    // later row shifts while the list empties.
    for (int row = Listbox1->count() - 1; row >= 0; --row)
        delete Listbox1->takeItem(row);
    // With the list empty, the drop area and its hint appear again over it.
    CanvasDrop->show();
    LabelDropHere->show();
    // Each clear emits textChanged, so the body is rebuilt from the now-empty fields.
    TextFieldalbumname->clear();
    TextFieldclientEmail->clear();
    TextFieldclientName->clear();
    TextFieldClientPW->clear();
}

void CCCreateAlbum::emptyForSignOut() {
    clearAlbumFields();
    // A body edited by hand follows no field, and may still carry the client's details.
    if (currentEmailTemplate) {
        loadEmailTemplate();
        return;
    }
    TextFieldSubject->clear();
    TextAreaBody->clear();
}

void CCCreateAlbum::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // For a page 600 high, Canvas1 becomes 634 x 535; below 65, the height stops at 0. The
    // resulting Resize event on Canvas1 runs layoutCanvas.
    Canvas1->resize(canvasWidth, std::max(0, height() - canvasTop - canvasBottomGap));
    Event_Resized();
}

void CCCreateAlbum::Event_Resized() {
    // The status line and the bar span the whole form once the page has been sized.
    ProgressBar1->setGeometry(0, ProgressBar1->y(), Canvas1->width(), ProgressBar1->height());
    LabelStatus->setGeometry(0, LabelStatus->y(), Canvas1->width(), LabelStatus->height());
}

void CCCreateAlbum::layoutCanvas() {
    const int h = Canvas1->height();
    // For a Canvas1 535 high, the body becomes 535 - 30 - 335 = 170 tall.
    TextAreaBody->resize(TextAreaBody->width(), std::max(0, h - bodyBottomGap - TextAreaBody->y()));
    // For a Canvas1 535 high, the list becomes 535 - 85 - 32 = 418 tall.
    Listbox1->resize(Listbox1->width(), std::max(0, h - listBottomGap - Listbox1->y()));
    // For a Canvas1 535 high, both buttons move to y 535 - 30 - 33 = 472.
    QzButtonCancel->move(QzButtonCancel->x(), h - buttonBottomGap - QzButtonCancel->height());
    QzButtonCreateAlbum->move(QzButtonCreateAlbum->x(), h - buttonBottomGap - QzButtonCreateAlbum->height());
    LabelStatus->move(LabelStatus->x(), h - statusBottomGap - LabelStatus->height());
    // The bar always sits on Canvas1's bottom edge.
    ProgressBar1->move(ProgressBar1->x(), h - ProgressBar1->height());
    centreDropHint();
}

void CCCreateAlbum::centreDropHint() {
    // Integer division; with the design list (y 32, height 352), the top is (352 - 90) / 2 + 32 -
    // 4 = 159, and the hint text goes to 159 + 90 + 4 = 253.
    const int top = (Listbox1->height() - CanvasDrop->height()) / 2 + Listbox1->y() - dropHintLift;
    CanvasDrop->move(CanvasDrop->x(), top);
    LabelDropHere->move(LabelDropHere->x(), top + CanvasDrop->height() + dropHintGap);
}

bool CCCreateAlbum::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Canvas1 || watched == Listbox1) && event->type() == QEvent::Resize) {
        if (watched == Canvas1)
            layoutCanvas();
        else
            centreDropHint();
        // Returning false lets the Resize event still reach the watched widget.
        return false;
    }
    // While the page is locked the label is disabled, so its drag events fall through to the base
    // filter.
    if (watched == LabelDropHere && LabelDropHere->isEnabled()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // The cast also holds for DragEnter, since QDragEnterEvent derives from
            // QDragMoveEvent.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (SpreadListBox::carriesFiles(drag->mimeData()))
                drag->acceptProposedAction();
            // The event is consumed either way; without files it is simply not accepted, so the
            // drag is refused.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (SpreadListBox::carriesFiles(drop->mimeData())) {
                drop->acceptProposedAction();
                Listbox1_DropObject(drop->mimeData());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CCCreateAlbum::setLocked(bool locked) {
    // Skipping an unchanged state keeps the guard from being emplaced twice and lockChanged from
    // firing twice.
    if (isLocked() == locked)
        return;
    if (locked)
        m_runGuard.emplace();
    else
        m_runGuard.reset();
    const bool enabled = !locked;
    // The subject and the body are left out here because they also depend on the tick box.
    for (QWidget* control :
         std::initializer_list<QWidget*>{QzButtonCreateAlbum, QzButtonCancel, TextFieldalbumname,
                                         TextFieldclientName, TextFieldclientEmail, TextFieldClientPW,
                                         Listbox1, CanvasDrop, LabelDropHere, QzRadioBox1, CanvasETs})
        control->setEnabled(enabled);
    // The subject and body follow the tick box when the page is unlocked.
    const bool emailEnabled = enabled && QzRadioBox1->state();
    TextFieldSubject->setEnabled(emailEnabled);
    TextAreaBody->setEnabled(emailEnabled);
    // Emitted only after every control has its new state.
    emit lockChanged(locked);
}

int CCCreateAlbum::requestTimeout(int seconds) const {
    // With no main window set, or once it is gone, the given seconds are used unchanged.
    return wm ? wm->requestTimeout(seconds) : seconds;
}
