/*
 * Checks a client e-mail, builds the mail script's form from it, posts it and tells the user in a
 * message box how it went. sendClientEmail runs clientEmailRefusal first and posts nothing when
 * that returns text. Otherwise clientEmailForm fills the six fields, with clientEmailCc reshaping
 * the copy line, and postScript waits for the answer with the event loop running. Only a reply
 * that equalsIgnoreCase matches to the sent reply counts as sent, and only then is the socket
 * closed.
 */
#include "clientemailrequest.h"

#include "app.h"
#include "constants.h"
#include "endpoints.h"
#include "form.h"
#include "formclient.h"
#include "textutil.h"

namespace {
// True when CR, LF or NUL appears anywhere in the text; empty text passes.
bool breaksHeader(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}
} // namespace

QString clientEmailRefusal(const ClientEmail& email) {
    // The mail script writes these three into the message's headers: a line break there would let
    // the text add headers or recipients of its own.
    const std::pair<const char*, const QString&> headerFields[] = {
        {"To", email.toEmail},
        {"CC", email.cc},
        {"Subject", email.subject},
    };
    // The first field at fault wins, checked in To, CC, Subject order: a subject holding a newline
    // gives "The Subject field holds a line break...".
    for (const auto& [label, text] : headerFields) {
        if (breaksHeader(text))
            return QStringLiteral("The %1 field holds a line break or a null character, which an e-mail "
                                  "header cannot carry. Please remove it and send again; nothing was sent.")
                .arg(QLatin1String(label));
    }
    // An empty string means the e-mail may go; the body is never checked.
    return QString();
}

QString clientEmailCc(const QString& cc) {
    QString sent = cc;
    // Only the first semicolon is swapped: "a@x;b@y;c@z" goes out as "a@x,b@y;c@z". An empty CC
    // stays empty.
    const qsizetype semicolon = sent.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        sent[semicolon] = QLatin1Char(',');
    return sent;
}

Form clientEmailForm(const ClientEmail& email, const QString& fromEmail) {
    Form form;
    form.add(QStringLiteral("to_email"), email.toEmail);
    // The guard value comes from VelboConstants as it stands; the user's fields never set it.
    form.add(QStringLiteral("testing"), VelboConstants::mailGuard);
    form.add(QStringLiteral("subject"), email.subject);
    form.add(QStringLiteral("body"), email.body);
    form.add(QStringLiteral("from_email"), fromEmail);
    form.add(QStringLiteral("cc"), clientEmailCc(email.cc));
    return form;
}

ClientEmailResult sendClientEmail(FormClient& socketForEmail, const ClientEmail& email,
                                  const QString& fromEmail, int timeoutSeconds) {
    if (const QString refusal = clientEmailRefusal(email); !refusal.isEmpty()) {
        App::get().MsgBoxVelbo(refusal, false, true);
        return ClientEmailResult::Refused;
    }
    // Events keep running while the reply is awaited, so the caller's window can see clicks and
    // close requests meanwhile.
    const ScriptReply reply = postScript(socketForEmail, clientEmailForm(email, fromEmail),
                                         ClientEmailRequest::path, timeoutSeconds, ReplyWaitMode::EventLoop);
    // Any other reply, including an empty one, counts as not sent, and the reply is passed to
    // failureWithReason with the failure text.
    if (!equalsIgnoreCase(reply.text, QLatin1String(ClientEmailRequest::sentReply))) {
        App::get().MsgBoxVelbo(failureWithReason(QLatin1String(ClientEmailRequest::failedMessage), reply),
                               false, true);
        return ClientEmailResult::NotSent;
    }
    App::get().MsgBoxVelbo(QLatin1String(ClientEmailRequest::sentMessage), false, false);
    // The socket is closed only after a success; on failure it is left as postScript left it.
    socketForEmail.close();
    return ClientEmailResult::Sent;
}
