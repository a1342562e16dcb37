#pragma once

#include <QString>

class FormClient;

/// What the sign-in script answered.
struct SignInReply {
    enum class Kind {
        SignedIn,         ///< "AdminId=" with an id and the album count
        WrongCredentials, ///< a reply of exactly 21 characters
        Error,            ///< anything else; `reply` holds it for the message
    };
    Kind kind = Kind::Error;
    qint64 adminId = 0;
    qint64 albumCount = 0;
    QString reply;
};

/// Reads a sign-in reply. An "AdminId=" reply without the album-count field is an error.
SignInReply parseSignInReply(const QString& reply);

/// Posts the e-mail address and password to the sign-in script on client and reads the reply.
SignInReply requestSignIn(FormClient& client, const QString& email, const QString& password,
                          int timeoutSeconds);
