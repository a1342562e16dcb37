/*
 * Sends the password-reset form and maps the script's answer to one of four results, plus the
 * words the sign-in window shows. requestPasswordReset posts with no empty-reply wait, closes the
 * client, then parses the text. Its message comes from passwordResetMessage, and failureWithReason
 * adds a reason only for TryLater.
 */
#include "passwordreset.h"

#include "endpoints.h"
#include "formclient.h"
#include "textutil.h"

PasswordResetReply parsePasswordResetReply(const QString& reply) {
    // Checks are in a fixed order on the whole text: "Email Sent" gives EmailSent, but "email
    // sent." with a period gives TryLater.
    if (equalsIgnoreCase(reply, QStringLiteral("email not found")))
        return PasswordResetReply::EmailNotFound;
    if (equalsIgnoreCase(reply, QStringLiteral("client email")))
        return PasswordResetReply::ClientEmail;
    if (equalsIgnoreCase(reply, QStringLiteral("email sent")))
        return PasswordResetReply::EmailSent;
    // The empty text of a request that got nothing back also lands here.
    return PasswordResetReply::TryLater;
}

QString passwordResetMessage(PasswordResetReply reply) {
    switch (reply) {
    case PasswordResetReply::EmailNotFound:
        return QStringLiteral("Hmm, this email was not found.");
    case PasswordResetReply::ClientEmail:
        return QStringLiteral("This looks like an email for your client");
    case PasswordResetReply::EmailSent:
        return QStringLiteral("Your password has been reset. Please check your email for your new password.");
    case PasswordResetReply::TryLater:
        break;
    }
    // Reached by TryLater's break, and by any value outside the listed enumerators.
    return QStringLiteral("Please Try again later");
}

PasswordResetReply requestPasswordReset(FormClient& client, const QString& email, int timeoutSeconds,
                                        QString* message) {
    Form form;
    form.add(QStringLiteral("user_email"), email);
    // std::nullopt means no empty-reply wait follows the post.
    const ScriptReply answer = postScript(client, form, PasswordReset::path, timeoutSeconds, std::nullopt);
    client.close();
    const PasswordResetReply reply = parsePasswordResetReply(answer.text);
    if (message) {
        *message = passwordResetMessage(reply);
        // A failed request's text cannot equal any of the three answers, so only TryLater can come
        // from one.
        if (reply == PasswordResetReply::TryLater)
            *message = failureWithReason(*message, answer);
    }
    return reply;
}
