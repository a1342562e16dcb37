#pragma once

#include <QString>

class Form;
class FormClient;

/// The mail script that sends a photographer's e-mail to their client, and what it answers.
namespace ClientEmailRequest {
constexpr const char* path = "/crm_scripts/common/emailthebizness.php";
constexpr int timeout = 20;
/// The whole reply that means the mail went.
constexpr const char* sentReply = "all good";
constexpr const char* sentMessage = "Email sent ;-)";
constexpr const char* failedMessage = "We were unable to send the email.  Please try again later";
} // namespace ClientEmailRequest

/// One e-mail to a client, as its owner's fields hold it.
struct ClientEmail {
    QString toEmail;
    QString subject;
    QString body;
    QString cc;
};

/// How a client e-mail ended.
enum class ClientEmailResult {
    Sent,    ///< the script answered "all good"
    NotSent, ///< anything else: no connection, no answer, another answer
    Refused, ///< a header field could not go out as it stands; nothing was posted
};

/// Why the e-mail cannot be posted: To, CC or the subject holds CR, LF or NUL, which the mail
/// script would take into the message's headers. Empty when it can go; the body may hold anything.
QString clientEmailRefusal(const ClientEmail& email);

/// The copy addresses as the script wants them: the first ";" becomes "," and nothing else changes.
QString clientEmailCc(const QString& cc);

/// The script's six fields in their order; fromEmail is the signed-in photographer's address.
Form clientEmailForm(const ClientEmail& email, const QString& fromEmail);

/// Sends the e-mail through socketForEmail and tells the user in the message box how it went:
/// a refusal says which field is at fault and posts nothing; otherwise the form is posted with
/// events running, an empty reply is waited on for up to timeoutSeconds more, and only the whole
/// reply "all good" counts as sent (the socket is closed after it). Returns once the user has
/// dismissed the box.
ClientEmailResult sendClientEmail(FormClient& socketForEmail, const ClientEmail& email,
                                  const QString& fromEmail, int timeoutSeconds = ClientEmailRequest::timeout);
