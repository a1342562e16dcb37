#pragma once

#include <QString>

class FormClient;

/// The password-reset script on the maker's web host. The trailing "?" belongs to the path that
/// the script has always been posted to.
namespace PasswordReset {
constexpr const char* path = "/crm_scripts/velbo/velboForgotPWUpdatePW.php?";
constexpr int timeout = 10;
} // namespace PasswordReset

/// What the password-reset script answered.
enum class PasswordResetReply {
    EmailNotFound, ///< "email not found"
    ClientEmail,   ///< "client email": the address is one of the photographer's clients
    EmailSent,     ///< "email sent": a new password went out by mail
    TryLater,      ///< anything else, the empty reply after the timeout included
};

/// Reads the reply as a whole, ignoring letter case.
PasswordResetReply parsePasswordResetReply(const QString& reply);

/// The message the sign-in window shows for a reply.
QString passwordResetMessage(PasswordResetReply reply);

/// Posts the e-mail address as typed to the password-reset script on client, with events
/// processed while it waits, and reads the reply. There is no further wait after an empty reply.
/// When message is given it receives the words for the sign-in window's box: the reply's message,
/// with the reason after it when an error page or a reply cut off came in place of the script's.
PasswordResetReply requestPasswordReset(FormClient& client, const QString& email,
                                        int timeoutSeconds = PasswordReset::timeout,
                                        QString* message = nullptr);
