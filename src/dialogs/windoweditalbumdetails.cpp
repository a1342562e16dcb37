#include "windoweditalbumdetails.h"

#include <QCloseEvent>
#include <QLabel>

#include "albumdetailsrequest.h"
#include "app.h"
#include "dialogcontrols.h"
#include "dialogrun.h"
#include "qzbutton.h"
#include "qzrectangle.h"
#include "qztextfield.h"
#include "system.h"
#include "windowmainbase.h"

namespace {
const QColor fieldBackground(0xF2, 0xF2, 0xF2);
const QColor fieldText(0x33, 0x33, 0x33);
const QColor captionColour(0xB8, 0xB8, 0xB8);
const QColor headingColour(0x33, 0x33, 0x33);

QzRectangle* fieldBacking(QWidget* parent, const QRect& frame) {
    auto* rectangle = new QzRectangle(parent);
    rectangle->setGeometry(frame);
    rectangle->setFillColor(fieldBackground);
    rectangle->setBorderWidth(0);
    return rectangle;
}

QzTextField* field(QWidget* parent, const QString& cue, const QRect& frame) {
    auto* text = new QzTextField(parent);
    text->setGeometry(frame);
    text->setPlaceholderText(cue);
    text->setFrame(false);
    text->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = text->font();
    font.setPointSize(11);
    text->setFont(font);
    QPalette colours = text->palette();
    colours.setColor(QPalette::Base, fieldBackground);
    colours.setColor(QPalette::Text, fieldText);
    text->setPalette(colours);
    return text;
}
} // namespace

WindowEditAlbumDetails::WindowEditAlbumDetails(WindowMainBase* mainWindow)
    : QDialog(mainWindow, Qt::Sheet), wm(mainWindow) {
    setObjectName(QStringLiteral("WindowEditAlbumDetails"));
    setWindowTitle(QStringLiteral("Update Album Details"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(600, 384);
    CreateControls();
}

void WindowEditAlbumDetails::CreateControls() {
    Rectangle2 = fieldBacking(this, QRect(205, 135, 306, 30));
    Rectangle3 = fieldBacking(this, QRect(205, 187, 306, 30));
    Rectangle4 = fieldBacking(this, QRect(205, 239, 306, 30));
    Rectangle1 = fieldBacking(this, QRect(205, 83, 306, 30));
    // Not a password field: the photographer reads the client's password to pass it on.
    TextFieldClientPW = field(this, QStringLiteral("Client Password"), QRect(205, 247, 306, 22));
    TextFieldclientEmail = field(this, QStringLiteral("Client Email"), QRect(205, 195, 306, 22));
    TextFieldalbumname = field(this, QStringLiteral("Album Name"), QRect(205, 91, 306, 22));
    QzButtonEditAlbum =
        DialogControls::pictureButton(this, QStringLiteral("greyupdate"), QRect(391, 291, 120, 33));
    QzButtonCancel =
        DialogControls::pictureButton(this, QStringLiteral("greycancel"), QRect(250, 291, 120, 33));
    Label2 =
        DialogControls::label(this, QStringLiteral("Album Name"), QRect(90, 88, 114, 21), 11, captionColour);
    Label3 = DialogControls::label(this, QStringLiteral("Client Name"), QRect(90, 140, 114, 21), 11,
                                   captionColour);
    Label4 = DialogControls::label(this, QStringLiteral("Client Email"), QRect(90, 192, 114, 21), 11,
                                   captionColour);
    Label5 = DialogControls::label(this, QStringLiteral("Client Password"), QRect(90, 243, 114, 21), 11,
                                   captionColour);
    Label6 = DialogControls::label(this, QStringLiteral("Edit Album Details"), QRect(90, 45, 421, 20), 13,
                                   headingColour, true);
    TextFieldclientName = field(this, QStringLiteral("Client Name"), QRect(205, 143, 306, 22));
    SocketVelboEditAlbumDetails.setYield(false);

    setTabOrder(TextFieldalbumname, TextFieldclientName);
    setTabOrder(TextFieldclientName, TextFieldclientEmail);
    setTabOrder(TextFieldclientEmail, TextFieldClientPW);
    connect(QzButtonEditAlbum, &QzButton::action, this, &WindowEditAlbumDetails::QzButtonEditAlbum_action);
    connect(QzButtonCancel, &QzButton::action, this, &WindowEditAlbumDetails::QzButtonCancel_action);
}

void WindowEditAlbumDetails::setRequestUnderWay(bool underWay) {
    m_requestUnderWay = underWay;
    QzButtonEditAlbum->setEnabled(!underWay);
    QzButtonCancel->setEnabled(!underWay);
}

void WindowEditAlbumDetails::QzButtonEditAlbum_action() {
    if (m_requestUnderWay)
        return;
    if (!wm || !wm->currentAlbum) {
        beep();
        return;
    }
    // The album is fixed by what is sent: the entries updated below are those of this id, whatever
    // album the main window shows by the time the reply comes.
    AlbumDetailsRequest::Details details;
    details.albumId = wm->currentAlbum->albumid;
    details.userEmail = wm->userEmail;
    details.clientPassword = TextFieldClientPW->text();
    details.clientName = TextFieldclientName->text();
    details.clientEmail = TextFieldclientEmail->text();
    details.albumName = TextFieldalbumname->text();

    const QPointer<WindowEditAlbumDetails> self(this);
    bool updated = false;
    {
        const DialogRun::Scope run;
        setRequestUnderWay(true);
        updated = AlbumDetailsRequest::post(SocketVelboEditAlbumDetails, details,
                                            wm->requestTimeout(AlbumDetailsRequest::timeoutSeconds));
        if (!self)
            return;
        setRequestUnderWay(false);
    }
    if (!updated) {
        App::get().MsgBoxVelbo(failedMessage, false, true);
        return;
    }
    App::get().MsgBoxVelbo(updatedMessage, false, true);
    if (!self)
        return;
    if (wm) {
        for (qsizetype i = 0; i < wm->userAlbums.size(); ++i) {
            const AlbumPtr& entry = wm->userAlbums[i];
            if (!entry || entry->albumid != details.albumId)
                continue;
            entry->clientpasscode = TextFieldClientPW->text();
            entry->clientname = TextFieldclientName->text();
            entry->clientemail = TextFieldclientEmail->text();
            entry->albumname = TextFieldalbumname->text();
        }
        if (wm->CanvasStylePopup)
            wm->CanvasStylePopup->update();
    }
    close();
}

void WindowEditAlbumDetails::QzButtonCancel_action() {
    if (m_requestUnderWay)
        return;
    close();
}

void WindowEditAlbumDetails::reject() {
    if (m_requestUnderWay)
        return;
    QDialog::reject();
}

void WindowEditAlbumDetails::closeEvent(QCloseEvent* event) {
    // The request's reply would find the dialog gone.
    if (m_requestUnderWay) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
