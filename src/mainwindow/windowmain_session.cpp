// Sign-in and sign-out of the photographer.
#include <QLabel>
#include <QTextBrowser>

#include "app.h"
#include "cccreatealbum.h"
#include "commentpage.h"
#include "dialogrun.h"
#include "imagebrowser.h"
#include "preferences.h"
#include "progresswheel.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "scriptreply.h"
#include "signin.h"
#include "system.h"
#include "windowemailclient.h"
#include "windowmain.h"

void WindowMain::forgetPreviousAccount() {
    userAlbums.clear();
    currentAlbum.reset();
    currentSpread.reset();
    approvalAlbum.reset();
    m_unlistedAlbum.reset();
    m_approvalKnown.reset();
    m_unansweredComment.reset();
    albumListFailed = false;
    albumListPending = false;
    // A load still waiting for its list gives up when it sees a newer load, and a comment poll
    // under way when it sees a new session.
    ++albumLoadGeneration;
    ++signInSession;
    SocketVelboGetAlbums.close();
    SocketVelboGetComments.close();
    ThreadLoadAlbum.kill();
    TimerLoadAlbum.setMode(Timer::Mode::Off);
    hideProgress();
    ImageBrowser1->ClearSelection();
    ImageBrowser1->cells.clear();
    ImageBrowser1->drawBuffer();
    CanvasPreview->repaint();
    // The selector draws the current album's name; it has none now.
    CanvasStylePopup->repaint();
    HTMLViewer1->setHtml(emptyCommentPageHtml(App::get().dayModeControlBackground));
    // Typed for a spread of the account before.
    TextFieldComment->clear();
    // The name that signs the client e-mails.
    firstname.clear();
    showApproval();
}

bool WindowMain::event(QEvent* event) {
    if (m_deletion.postpone(event))
        return true;
    return WindowMainBase::event(event);
}

bool WindowMain::LogIntoVelbo(bool showErrors) {
    return signIn(showErrors, showErrors);
}

bool WindowMain::signIn(bool sayRefusal, bool sayFailure) {
    if (isLoggedInUser)
        return true;
    const auto waiting = m_deletion.hold();
    const std::optional<SignInReply> reply = askSignIn(userEmail, userPass, sayRefusal, sayFailure);
    if (!reply) {
        isLoggedInUser = false;
        return false;
    }
    takeSignIn(*reply);
    return isLoggedInUser;
}

bool WindowMain::signInAs(const QString& email, const QString& password) {
    const auto waiting = m_deletion.hold();
    const quint64 session = signInSession;
    const std::optional<SignInReply> reply = askSignIn(email, password, true, true);
    // A sign-out, or another sign-in, while the answer was on its way stays as it happened; a
    // reply without an account leaves the window as it was, as a refusal does.
    if (!reply || reply->adminId <= 0 || session != signInSession)
        return false;
    userEmail = email;
    userPass = password;
    takeSignIn(*reply);
    return isLoggedInUser;
}

std::optional<SignInReply> WindowMain::askSignIn(const QString& email, const QString& password,
                                                 bool sayRefusal, bool sayFailure) {
    const SignInReply reply =
        requestSignIn(SocketVelboAuth, email, password, requestTimeout(Endpoints::signInTimeout));
    // Abandoned by a close of the window: nothing is to be said or signed in.
    if (closingDown)
        return std::nullopt;
    switch (reply.kind) {
    case SignInReply::Kind::WrongCredentials:
        if (sayRefusal)
            App::get().MsgBoxVelbo(
                QStringLiteral("Error updating Velbo : Sorry the admin email and password do not match"),
                false, true);
        return std::nullopt;
    case SignInReply::Kind::Error:
        if (sayFailure)
            plainAlert(QStringLiteral("Error Updating Velbo: ") + shownReply(reply));
        return std::nullopt;
    case SignInReply::Kind::SignedIn:
        break;
    }
    return reply;
}

void WindowMain::takeSignIn(const SignInReply& reply) {
    isLoggedInUser = false;
    // Another account than the one whose albums are on show: nothing of that one may stay, nor be
    // sent for this one. The album list is then still to be asked for.
    const bool accountChanged = reply.adminId != userId;
    if (accountChanged) {
        forgetPreviousAccount();
        albumListPending = true;
        WindowEmailClient::closeForGoneAccount(this);
    }
    userId = reply.adminId;
    userAlbumCount = reply.albumCount;
    // The New Album page's e-mail carries the login link of the account signed in.
    if (accountChanged && CCCreateAlbum1)
        CCCreateAlbum1->buildEmailBody();
    if (userId > 0) {
        LabelUser->setText(QStringLiteral("Logged in as ") + userEmail);
        isLoggedInUser = true;
        ++signInSession;
    }
}

void WindowMain::LoadUser() {
    const auto waiting = m_deletion.hold();
    // The New Album tab may have read the name for this very sign-in already.
    const QString nameOfThisSignIn = firstnameSession == signInSession ? firstname : QString();
    forgetPreviousAccount();
    const quint64 session = signInSession;
    firstname = nameOfThisSignIn;
    firstnameSession = session;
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
    if (firstname.isEmpty())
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
    const quint64 session = signInSession;
    const auto name =
        requestUserName(SocketVelboUserName, userEmail, requestTimeout(Endpoints::userNameTimeout));
    // The name of an account signed out, or replaced, while it was on its way signs nothing.
    if (!name || !isLoggedInUser || session != signInSession)
        return;
    firstname = *name;
    firstnameSession = session;
    App::get().prefs->replaceAllPhotographerNameTags(firstname);
    if (CCCreateAlbum1)
        CCCreateAlbum1->buildEmailBody();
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

    forgetPreviousAccount();
    WindowEmailClient::closeForGoneAccount(this);
    // The page was filled for the account signed out; the next person to sign in must not find it.
    if (CCCreateAlbum1)
        CCCreateAlbum1->emptyForSignOut();
    // A load cut short here never reaches its last spread, so its progress would stay up and
    // keep Loading() true for good.
    ProgressWheel1->hide();
    LabelUser->setText(QStringLiteral("Not Logged In"));
    ShowMainPageStuff(true);
}
