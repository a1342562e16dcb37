#pragma once

#include <optional>

#include <QString>

#include "endpoints.h"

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
    /// For an Error that was no reply of the script: why, in words for the message box; empty
    /// when the script's own text stands for itself.
    QString problem;
};

/// Reads a sign-in reply. An "AdminId=" reply without the album-count field is an error.
SignInReply parseSignInReply(const QString& reply);

/// Posts the e-mail address and password to the sign-in script on client and reads the reply.
SignInReply requestSignIn(FormClient& client, const QString& email, const QString& password,
                          int timeoutSeconds = Endpoints::signInTimeout);

/// The first name in a first-name reply: "First=", the name, and optionally "," and more fields.
/// nullopt for "nothing", the empty reply and a reply without "First=".
std::optional<QString> parseUserNameReply(const QString& reply);

/// Asks the first-name script for the account's first name on client (no empty-reply wait).
std::optional<QString> requestUserName(FormClient& client, const QString& email,
                                       int timeoutSeconds = Endpoints::userNameTimeout);
