// Sign-in and sign-out of the photographer.
#include <QLabel>

#include "app.h"
#include "signin.h"
#include "system.h"
#include "windowmain.h"

bool WindowMain::LogIntoVelbo(bool showErrors) {
    if (isLoggedInUser)
        return true;
    const SignInReply reply = requestSignIn(SocketVelboAuth, userEmail, userPass, 30);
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
            plainAlert(QStringLiteral("Error Updating Velbo: ") + reply.reply);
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
    }
    return isLoggedInUser;
}
