/*
 * A sheet dialog that edits an album's name and its client name, email and password, and posts
 * them to the service for the album that was current when the dialog opened. The constructor
 * records that album and the main window's session. Before posting, the update action checks that
 * the same session is still signed in and the album's id is still in the user's list. The post
 * waits inside a DialogRun scope with the buttons, Escape and closing held off. On success, every
 * list entry with that id takes the field texts, and the main window's pop-up is repainted.
 */
#include "windoweditalbumdetails.h"

#include <algorithm>

#include <QCloseEvent>
#include <QLabel>

#include "albumdetailsrequest.h"
#include "app.h"
#include "controlmaker.h"
#include "dialogrun.h"
#include "qzbutton.h"
#include "qzrectangle.h"
#include "qztextfield.h"
#include "scriptreply.h"
#include "system.h"
#include "windowmainbase.h"

namespace {
const QColor fieldBackground(0xF2, 0xF2, 0xF2);
const QColor fieldText(0x33, 0x33, 0x33);
const QColor captionColour(0xB8, 0xB8, 0xB8);
const QColor headingColour(0x33, 0x33, 0x33);
} // namespace

WindowEditAlbumDetails::WindowEditAlbumDetails(WindowMainBase* mainWindow)
    : QDialog(mainWindow, Qt::Sheet), wm(mainWindow) {
    setObjectName(QStringLiteral("WindowEditAlbumDetails"));
    setWindowTitle(QStringLiteral("Update Album Details"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(600, 384);
    if (mainWindow) {
        m_album = mainWindow->currentAlbum;
        // The session is kept so that a sign-out or a later session makes albumStillListed false.
        m_session = mainWindow->session();
    }
    CreateControls();
}

// The name quoted is the dialog's own copy of the album.
QString WindowEditAlbumDetails::noLongerShownMessage(const QString& albumName) {
    return QStringLiteral("The album \"") + albumName +
           QStringLiteral("\" is no longer on show, so its details were not updated.");
}

void WindowEditAlbumDetails::CreateControls() {
    // Each field sits 8 px down inside its 30-high box: the box at y 83 holds the album name field
    // at y 91.
    Rectangle2 = ControlMaker::placed(ControlMaker::box(this, "Rectangle2", fieldBackground),
                                      QRect(205, 135, 306, 30));
    Rectangle3 = ControlMaker::placed(ControlMaker::box(this, "Rectangle3", fieldBackground),
                                      QRect(205, 187, 306, 30));
    Rectangle4 = ControlMaker::placed(ControlMaker::box(this, "Rectangle4", fieldBackground),
                                      QRect(205, 239, 306, 30));
    Rectangle1 =
        ControlMaker::placed(ControlMaker::box(this, "Rectangle1", fieldBackground), QRect(205, 83, 306, 30));
    // Not a password field: the photographer reads the client's password to pass it on.
    TextFieldClientPW =
        ControlMaker::placed(ControlMaker::field(this, "TextFieldClientPW", QStringLiteral("Client Password"),
                                                 fieldText, fieldBackground),
                             QRect(205, 247, 306, 22));
    TextFieldclientEmail =
        ControlMaker::placed(ControlMaker::field(this, "TextFieldclientEmail", QStringLiteral("Client Email"),
                                                 fieldText, fieldBackground),
                             QRect(205, 195, 306, 22));
    TextFieldalbumname =
        ControlMaker::placed(ControlMaker::field(this, "TextFieldalbumname", QStringLiteral("Album Name"),
                                                 fieldText, fieldBackground),
                             QRect(205, 91, 306, 22));
    QzButtonEditAlbum = ControlMaker::placed(ControlMaker::pictureButton(this, "QzButtonEditAlbum",
                                                                         QStringLiteral("greyupdate"),
                                                                         ControlMaker::buttonBackground),
                                             QRect(391, 291, 120, 33));
    QzButtonCancel =
        ControlMaker::placed(ControlMaker::pictureButton(this, "QzButtonCancel", QStringLiteral("greycancel"),
                                                         ControlMaker::buttonBackground),
                             QRect(250, 291, 120, 33));
    Label2 = ControlMaker::placed(ControlMaker::label(this, "Label2", QStringLiteral("Album Name"),
                                                      ControlMaker::bodyText, captionColour),
                                  QRect(90, 88, 114, 21));
    Label3 = ControlMaker::placed(ControlMaker::label(this, "Label3", QStringLiteral("Client Name"),
                                                      ControlMaker::bodyText, captionColour),
                                  QRect(90, 140, 114, 21));
    Label4 = ControlMaker::placed(ControlMaker::label(this, "Label4", QStringLiteral("Client Email"),
                                                      ControlMaker::bodyText, captionColour),
                                  QRect(90, 192, 114, 21));
    Label5 = ControlMaker::placed(ControlMaker::label(this, "Label5", QStringLiteral("Client Password"),
                                                      ControlMaker::bodyText, captionColour),
                                  QRect(90, 243, 114, 21));
    Label6 = ControlMaker::placed(ControlMaker::label(this, "Label6", QStringLiteral("Edit Album Details"),
                                                      ControlMaker::headingText, headingColour, true),
                                  QRect(90, 45, 421, 20));
    TextFieldclientName =
        ControlMaker::placed(ControlMaker::field(this, "TextFieldclientName", QStringLiteral("Client Name"),
                                                 fieldText, fieldBackground),
                             QRect(205, 143, 306, 22));
    SocketVelboEditAlbumDetails.setYield(false);

    // The tab order follows the fields from top to bottom, not the order in which they were
    // created (the password field first).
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

bool WindowEditAlbumDetails::albumStillListed() const {
    // False without a main window or album, when signed out, or when the main window's session is
    // not the one recorded at opening.
    if (!wm || !m_album || !wm->isLoggedInUser || wm->session() != m_session)
        return false;
    // By id, since a reload of the list replaces the objects of the albums not on show.
    return std::any_of(wm->userAlbums.cbegin(), wm->userAlbums.cend(),
                       [this](const AlbumPtr& entry) { return entry && entry->albumid == m_album->albumid; });
}

void WindowEditAlbumDetails::QzButtonEditAlbum_action() {
    if (m_requestUnderWay)
        return;
    if (!m_album) {
        beep();
        return;
    }
    const QPointer<WindowEditAlbumDetails> self(this);
    // Deleted meanwhile, here or elsewhere, or signed out: nothing is sent for it, and its texts
    // must not land on the album that took its place.
    if (!albumStillListed()) {
        App::get().MsgBoxVelbo(noLongerShownMessage(m_album->albumname), false, true);
        // The message box may let events run, so the dialog is closed only if it still exists.
        if (self)
            close();
        return;
    }
    // The album is fixed by what is sent: the entries updated below are those of this id, whatever
    // album the main window shows by the time the reply comes.
    AlbumDetailsRequest::Details details;
    details.albumId = m_album->albumid;
    // The user's email is taken from the main window at send time.
    details.userEmail = wm->userEmail;
    details.clientPassword = TextFieldClientPW->text();
    details.clientName = TextFieldclientName->text();
    details.clientEmail = TextFieldclientEmail->text();
    details.albumName = TextFieldalbumname->text();

    bool updated = false;
    ScriptReply answer;
    {
        const DialogRun::Scope run;
        setRequestUnderWay(true);
        // Waits for the reply or the main window's timeout; answer keeps what the service sent,
        // for the failure message.
        updated = AlbumDetailsRequest::post(SocketVelboEditAlbumDetails, details,
                                            wm->requestTimeout(AlbumDetailsRequest::timeoutSeconds), answer);
        if (!self)
            return;
        setRequestUnderWay(false);
    }
    // On failure the dialog stays open with the texts as typed, so the update can be sent again.
    if (!updated) {
        App::get().MsgBoxVelbo(failureWithReason(failedMessage, answer), false, true);
        return;
    }
    App::get().MsgBoxVelbo(updatedMessage, false, true);
    // The dialog may have been deleted while the message box was up; its fields are read only if
    // it still exists.
    if (!self)
        return;
    if (wm) {
        // Every entry carrying the sent id takes the texts, whichever album the main window now
        // shows.
        for (qsizetype i = 0; i < wm->userAlbums.size(); ++i) {
            const AlbumPtr& entry = wm->userAlbums[i];
            if (!entry || entry->albumid != details.albumId)
                continue;
            entry->clientpasscode = TextFieldClientPW->text();
            entry->clientname = TextFieldclientName->text();
            entry->clientemail = TextFieldclientEmail->text();
            entry->albumname = TextFieldalbumname->text();
        }
        // Repainting the pop-up shows a changed album name at once.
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

// Escape lands here; while the request is out, it is ignored.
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
