// The album list, the album selector and the album-level requests.
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBrowser>

#include "albums.h"
#include "app.h"
#include "cccreatealbum.h"
#include "dialogrun.h"
#include "httpcoresocket.h"
#include "imagebrowser.h"
#include "msgboxvelbowindow.h"
#include "progresswheel.h"
#include "qzbutton.h"
#include "qzradiobox.h"
#include "qzrectangle.h"
#include "qztextfield.h"
#include "scriptreply.h"
#include "system.h"
#include "windowmain.h"

namespace {

/// The empty-account placard over the album page, from under the brand strip to the bottom.
void showEmptyAccountPlacard(WindowMain& window) {
    QWidget* placard = window.Canvas1;
    QWidget* page = placard->parentWidget();
    const int top = window.Rectangle1->y() + window.Rectangle1->height();
    placard->setGeometry(0, top, page->width(), page->height() - top);
    placard->setFocusPolicy(Qt::StrongFocus);
    placard->show();
    placard->raise();
    placard->setFocus();
}

/// Takes an album the service has deleted out of the list and out of the selection. By id, since
/// a reload replaces the list's objects.
void forgetAlbum(WindowMain& window, qint64 albumId) {
    window.userAlbums.removeIf(
        [albumId](const AlbumPtr& listed) { return listed && listed->albumid == albumId; });
    if (window.currentAlbum && window.currentAlbum->albumid == albumId)
        window.currentAlbum.reset();
}

/// The album page's controls; the album selector and the busy wheel go with their containers.
QList<QWidget*> albumPageControls(const WindowMain& window) {
    return {window.QzButton2,           window.CanvasTools,          window.QzButtonEditAlbum,
            window.QzButtonEmailClient, window.QzButtonDeleteAlbum,  window.HTMLViewer1,
            window.ImageBrowser1,       window.ScrollBar1,           window.Label2,
            window.QzRadioBox1,         window.Rectangle5,           window.TextFieldComment,
            window.QzButtonAddSpread,   window.QzButtonDeleteSpread, window.CanvasPreview,
            window.QzButtonreplaceall};
}

/// Makes the album page match the current album after the list changed under it.
void showCurrentAlbum(WindowMain& window) {
    if (window.currentAlbum) {
        window.loadAlbum();
        return;
    }
    window.ThreadLoadAlbum.kill();
    window.TimerLoadAlbum.setMode(Timer::Mode::Off);
    window.currentSpread.reset();
    window.ImageBrowser1->ClearSelection();
    window.ImageBrowser1->cells.clear();
    window.ImageBrowser1->drawBuffer();
    window.ProgressWheel1->hide();
    window.hideProgress();
    window.CanvasPreview->repaint();
    window.ShowMainPageStuff(true);
}
/// Sends the album's approval and says in words why it was not stored.
ApprovalSetReply sendAlbumApproval(WindowMain& window, qint64 albumid, bool approved) {
    const ApprovalSetReply reply =
        requestAlbumApprovalSet(window.SocketVelboApproveAlbum, albumid, approved,
                                window.requestTimeout(Endpoints::approveAlbumTimeout));
    if (window.closingDown)
        return reply;
    switch (reply.kind) {
    case ApprovalSetReply::Kind::Stored:
        break;
    case ApprovalSetReply::Kind::Refused:
        plainAlert(QStringLiteral("It seems we couldn't post the approval on Velbo, please try again."));
        break;
    case ApprovalSetReply::Kind::Error:
        plainAlert(shownReply(reply));
        break;
    }
    return reply;
}
} // namespace

void WindowMain::connectAlbumHandlers() {
    ThreadLoadAlbum.Run = [this] { ThreadLoadAlbum_Run(); };
    connect(&TimerLoadAlbum, &Timer::Action, this, &WindowMain::TimerLoadAlbum_Action);
    connect(SocketGetApproval, &HTTPCoreSocket::Done, this, &WindowMain::SocketGetApproval_Done);
    connect(QzRadioBox1, &QzRadioBox::valuedChanged, this, &WindowMain::QzRadioBox1_valuedChanged);
}

bool WindowMain::loadAlbums() {
    const auto waiting = m_deletion.hold();
    const quint64 session = signInSession;
    const AlbumListReply reply =
        requestAlbums(SocketVelboGetAlbums, userId, requestTimeout(Endpoints::albumsTimeout));
    // The user signed out, or in as someone else, while the list was on its way.
    if (!isLoggedInUser || session != signInSession)
        return false;
    switch (reply.kind) {
    case AlbumListReply::Kind::Error:
        // No list says nothing about the albums, so the one on show stays (a sign-in has emptied
        // the list before asking). The account has albums we could not list: no placard.
        albumListFailed = true;
        Canvas1->hide();
        App::get().MsgBoxVelbo(QStringLiteral("Error loading the album list: ") + reply.problem, false, true);
        return false;
    case AlbumListReply::Kind::NoAlbums:
        albumListFailed = false;
        albumListPending = false;
        userAlbums.clear();
        showEmptyAccountPlacard(*this);
        break;
    case AlbumListReply::Kind::Albums:
        albumListFailed = false;
        albumListPending = false;
        Canvas1->hide();
        userAlbums = reply.albums;
        break;
    }
    if (!currentAlbum)
        return true;
    // The album on show stays the same object when the service still lists it, so its loaded
    // spreads and the strip stay in step; when it is gone, the first album (or none) takes over.
    for (AlbumPtr& listed : userAlbums) {
        if (listed->albumid != currentAlbum->albumid)
            continue;
        currentAlbum->albumname = listed->albumname;
        currentAlbum->clientname = listed->clientname;
        currentAlbum->clientemail = listed->clientemail;
        currentAlbum->clientpasscode = listed->clientpasscode;
        currentAlbum->AOrvaneAlbum = listed->AOrvaneAlbum;
        listed = currentAlbum;
        return true;
    }
    currentAlbum = userAlbums.isEmpty() ? nullptr : userAlbums.first();
    return true;
}

void WindowMain::deleteAlbum() {
    // A second press while the question or the request waits would delete twice.
    if (m_albumDeletionUnderWay)
        return;
    // A dialog's run would lose its album under it.
    if (DialogRun::busy()) {
        beep();
        return;
    }
    m_albumDeletionUnderWay = true;
    const auto done = qScopeGuard([this] { m_albumDeletionUnderWay = false; });
    const auto waiting = m_deletion.hold();
    if (Loading()) {
        beep();
        return;
    }
    if (!currentAlbum) {
        App::get().MsgBoxVelbo(QStringLiteral("Please select an album first"), false, true);
        return;
    }
    MsgBoxVelboWindow question(QStringLiteral("Are you sure you want to delete the album \"") +
                                   currentAlbum->albumname + QStringLiteral("\" from Velbo?"),
                               true, true, this);
    question.ShowModal();
    if (!question.result)
        return;
    if (currentAlbum->albumid < 1 || userId < 1)
        return;

    const AlbumPtr deleted = currentAlbum;
    const quint64 session = signInSession;
    const DeleteAlbumReply reply = requestDeleteAlbum(SocketVelboDeleteAlbum, userId, deleted->albumid,
                                                      requestTimeout(Endpoints::deleteAlbumTimeout));
    switch (reply.kind) {
    case DeleteAlbumReply::Kind::NotAuthorized:
        App::get().MsgBoxVelbo(QStringLiteral("Not authorized"), false, true);
        return;
    case DeleteAlbumReply::Kind::Completed:
        // The service has said it is gone: a failed reload must not bring it back, nor one that
        // still lists it.
        forgetAlbum(*this, deleted->albumid);
        App::get().MsgBoxVelbo(QStringLiteral("Album removed from Velbo"), false, true);
        loadAlbums();
        if (session != signInSession)
            return;
        forgetAlbum(*this, deleted->albumid);
        if (!userAlbums.isEmpty())
            currentAlbum = userAlbums.first();
        showCurrentAlbum(*this);
        return;
    case DeleteAlbumReply::Kind::Nothing:
        App::get().MsgBoxVelbo(QStringLiteral("Album removed from Velbo"), false, true);
        break;
    case DeleteAlbumReply::Kind::Empty:
        // No reply says nothing about the album; the reload below shows whether it is gone.
        App::get().MsgBoxVelbo(reply.problem, false, true);
        break;
    case DeleteAlbumReply::Kind::Other:
        App::get().MsgBoxVelbo(shownReply(reply), false, true);
        break;
    }
    loadAlbums();
    if (session != signInSession)
        return;
    if (currentAlbum != deleted)
        showCurrentAlbum(*this);
}

bool WindowMain::UpdateApprovalOnServerNew(qint64 albumid, bool approved) {
    if (albumid < 1)
        return false;
    const auto waiting = m_deletion.hold();
    return sendAlbumApproval(*this, albumid, approved).kind == ApprovalSetReply::Kind::Stored;
}

void WindowMain::makeAlbumAvailable() {
    if (!currentAlbum)
        return;
    const auto waiting = m_deletion.hold();
    requestMakeAlbumAvailable(SocketVelboMakeAlbumAvailable, userId, currentAlbum->albumid,
                              requestTimeout(Endpoints::makeAlbumAvailableTimeout));
}

void WindowMain::UpdateApprovalOnServer(qint64 albumid, qint64 spreadnumber, bool approved) {
    if (spreadnumber < 1 || albumid < 1)
        return;
    const auto waiting = m_deletion.hold();
    SocketVelboApproveSpread.close();
    requestSpreadApprovalSet(SocketVelboApproveSpread, albumid, spreadnumber, approved,
                             requestTimeout(Endpoints::approveSpreadTimeout));
    SocketVelboApproveSpread.close();
}

void WindowMain::selectAlbum(int index) {
    if (index < 0 || index >= userAlbums.size())
        return;
    if (DialogRun::busy()) {
        beep();
        return;
    }
    const auto waiting = m_deletion.hold();
    if (Loading()) {
        SocketVelboGetAlbums.close();
        SocketVelboGetComments.close();
        ThreadLoadAlbum.kill();
        TimerLoadAlbum.setMode(Timer::Mode::Off);
    }
    currentAlbum = userAlbums[index];
    loadAlbum();
}

void WindowMain::QzRadioBox1_valuedChanged() {
    const AlbumPtr theAlbum = currentAlbum;
    // The set below waits with events running; a tick meanwhile would race it, so it is undone.
    // Without an album, or with one whose spreads never came, there is nothing to approve.
    // Nor, until the album's approval is known, anything to set it against.
    if (!theAlbum || approvalSetUnderWay || theAlbum->albumid < 1 || m_unlistedAlbum.lock() == theAlbum ||
        !approvalKnown()) {
        QzRadioBox1->setState(!QzRadioBox1->state());
        return;
    }
    const auto waiting = m_deletion.hold();
    const bool previous = theAlbum->approved;
    const bool wanted = QzRadioBox1->state();
    theAlbum->approved = wanted;
    approvalSetUnderWay = true;
    const ApprovalSetReply reply = sendAlbumApproval(*this, theAlbum->albumid, wanted);
    approvalSetUnderWay = false;
    // A refusal means the service holds the previous state, so the album and the box go back to
    // it, unless the album was read afresh meanwhile. No reply says nothing: the click stands.
    const bool refused = reply.kind == ApprovalSetReply::Kind::Refused ||
                         (reply.kind == ApprovalSetReply::Kind::Error && !reply.reply.isEmpty());
    if (!refused || theAlbum->approved != wanted)
        return;
    theAlbum->approved = previous;
    if (theAlbum == currentAlbum)
        QzRadioBox1->setState(previous);
}

void WindowMain::ShowMainPageStuff(bool show) {
    // An account without albums has no album page to show: the placard stands in for it.
    const bool placard = show && userAlbums.isEmpty() && !albumListFailed;
    const bool albumPage = show && !placard;
    if (placard)
        showEmptyAccountPlacard(*this);
    else
        Canvas1->hide();
    for (QWidget* control : albumPageControls(*this))
        control->setVisible(albumPage);
    if (albumPage)
        return;
    CCCreateAlbum1->loadthestuff(QString());
    hideProgress();
}
