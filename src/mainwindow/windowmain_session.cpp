// Sign-in and sign-out of the photographer.
#include <QLabel>
#include <QTextBrowser>

#include "app.h"
#include "commentpage.h"
#include "dialogrun.h"
#include "imagebrowser.h"
#include "preferences.h"
#include "progresswheel.h"
#include "qzradiobox.h"
#include "scriptreply.h"
#include "signin.h"
#include "system.h"
#include "windowmain.h"

namespace {
/// Takes everything of the account signed in before off the window before the new one sends its
/// first request: nothing of it may be shown to, or sent for, the next account.
void forgetPreviousAccount(WindowMain& window) {
    window.userAlbums.clear();
    window.currentAlbum.reset();
    window.currentSpread.reset();
    window.approvalAlbum.reset();
    // A load still waiting for its list gives up when it sees a newer load.
    ++window.albumLoadGeneration;
    window.SocketVelboGetAlbums.close();
    window.SocketVelboGetComments.close();
    window.ThreadLoadAlbum.kill();
    window.TimerLoadAlbum.setMode(Timer::Mode::Off);
    window.hideProgress();
    window.ImageBrowser1->ClearSelection();
    window.ImageBrowser1->cells.clear();
    window.ImageBrowser1->drawBuffer();
    window.CanvasPreview->repaint();
    window.HTMLViewer1->setHtml(emptyCommentPageHtml(App::get().dayModeControlBackground));
    window.QzRadioBox1->setState(false);
}
} // namespace

bool WindowMain::event(QEvent* event) {
    if (m_deletion.postpone(event))
        return true;
    return WindowMainBase::event(event);
}

bool WindowMain::LogIntoVelbo(bool showErrors) {
    if (isLoggedInUser)
        return true;
    const auto waiting = m_deletion.hold();
    const SignInReply reply =
        requestSignIn(SocketVelboAuth, userEmail, userPass, requestTimeout(Endpoints::signInTimeout));
    // Abandoned by a close of the window: nothing is to be said or signed in.
    if (closingDown) {
        isLoggedInUser = false;
        return false;
    }
    switch (reply.kind) {
    case SignInReply::Kind::WrongCredentials:
        if (showErrors)
            App::get().MsgBoxVelbo(
                QStringLiteral("Error updating Velbo : Sorry the admin email and password do not match"),
                false, true);
        isLoggedInUser = false;
        return false;
    case SignInReply::Kind::Error:
        if (showErrors)
            plainAlert(QStringLiteral("Error Updating Velbo: ") + shownReply(reply));
        isLoggedInUser = false;
        return false;
    case SignInReply::Kind::SignedIn:
        break;
    }
    userId = reply.adminId;
    userAlbumCount = reply.albumCount;
    if (userId > 0) {
        LabelUser->setText(QStringLiteral("Logged in as ") + userEmail);
        isLoggedInUser = true;
        ++signInSession;
    }
    return isLoggedInUser;
}

void WindowMain::LoadUser() {
    const auto waiting = m_deletion.hold();
    forgetPreviousAccount(*this);
    const quint64 session = signInSession;
    // Both requests wait with events running, and a sign-out meanwhile must stay a sign-out.
    // The list may be long in coming: the wheel over the preview says that the sign-in goes on.
    Canvas1->hide();
    CanvasPreview->show();
    ProgressWheel1->show();
    loadAlbums();
    if (session == signInSession)
        ProgressWheel1->hide();
    if (!isLoggedInUser || session != signInSession)
        return;
    LoadUserName();
    if (!isLoggedInUser || session != signInSession)
        return;
    if (!userAlbums.isEmpty())
        currentAlbum = userAlbums.first();
    ShowMainPageStuff(true);
    loadAlbum();
}

void WindowMain::LoadUserName() {
    if (userEmail.isEmpty())
        return;
    const auto waiting = m_deletion.hold();
    const auto name =
        requestUserName(SocketVelboUserName, userEmail, requestTimeout(Endpoints::userNameTimeout));
    if (!name)
        return;
    firstname = *name;
    App::get().prefs->replaceAllPhotographerNameTags(firstname);
}

void WindowMain::Logoff() {
    // A dialog's run would lose its album and its sign-in under it.
    if (DialogRun::busy()) {
        beep();
        return;
    }
    Preferences& prefs = *App::get().prefs;
    prefs.DeleteValue(QStringLiteral("email"));
    prefs.DeleteValue(QStringLiteral("password"));
    prefs.save();

    isLoggedInUser = false;
    ++signInSession;
    userId = -1;
    userEmail.clear();
    userPass.clear();

    forgetPreviousAccount(*this);
    albumListFailed = false;
    // A load cut short here never reaches its last spread, so its progress would stay up and
    // keep Loading() true for good.
    ProgressWheel1->hide();
    LabelUser->setText(QStringLiteral("Not Logged In"));
    ShowMainPageStuff(true);
}
