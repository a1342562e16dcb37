/*
 * Sends the sign-in and first-name requests as posted forms and turns the scripts' text replies
 * into typed results. requestSignIn posts the address and password and parses the text with
 * parseSignInReply. Only when that text does not read as signed in does it look at how the
 * transport went, to fill an Error with a message. requestUserName posts the address, closes the
 * client and hands the text to parseUserNameReply. The two parse functions depend only on the
 * string they get.
 */
#include "signin.h"

#include "endpoints.h"
#include "formclient.h"
#include "textutil.h"

SignInReply parseSignInReply(const QString& reply) {
    constexpr int wrongCredentialsLength = 21;
    const QString prefix = QStringLiteral("AdminId=");
    constexpr int labelLength = 12;

    SignInReply result;
    result.reply = reply;
    // The length test comes before the prefix test, so any reply of exactly 21 characters counts
    // as wrong credentials, even one that starts with "AdminId=".
    if (reply.size() == wrongCredentialsLength) {
        result.kind = SignInReply::Kind::WrongCredentials;
        return result;
    }
    // A reply that is neither 21 characters long nor starts with the prefix, in any letter case,
    // stays Kind::Error with the text kept in reply.
    if (!startsWithIgnoreCase(reply, prefix))
        return result;
    const QStringList fields = reply.split(QLatin1Char(','));
    // Without an album count after its label the reply was cut short.
    if (fields.size() < 2 || fields[1].size() <= labelLength)
        return result;
    result.kind = SignInReply::Kind::SignedIn;
    // For a first field "AdminId=42", the 8-character prefix is cut off and leadingNumber gives
    // 42. The album count is read from what follows the first 12 characters of the second field.
    result.adminId = leadingNumber(fields[0].mid(prefix.size()));
    result.albumCount = leadingNumber(fields[1].mid(labelLength));
    return result;
}

SignInReply requestSignIn(FormClient& client, const QString& email, const QString& password,
                          int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("adminemail"), email);
    form.add(QStringLiteral("adminpasscode"), password);
    const ScriptReply answer =
        postScript(client, form, Endpoints::signIn, timeoutSeconds, ReplyWaitMode::EventLoop);
    SignInReply result = parseSignInReply(answer.text);
    // A reply that reads as signed in is accepted whatever the transport outcome. Otherwise the
    // outcome decides whether the script's text or a transport problem is reported.
    if (result.kind == SignInReply::Kind::SignedIn)
        return result;
    switch (answer.kind) {
    case ScriptReply::Kind::Reply:
        // A complete script reply keeps the parse result: WrongCredentials, or Error with an empty
        // problem, so the script's own text is shown.
        break;
    case ScriptReply::Kind::NoReply:
        result.kind = SignInReply::Kind::Error;
        // An empty unreachable reason means the wait ran out. Otherwise that reason is appended to
        // a fixed sentence.
        result.problem = answer.unreachable.isEmpty()
                             ? QStringLiteral("Velbo did not answer in time, Please check your Connection")
                             : QStringLiteral("Velbo could not be reached. ") + answer.unreachable;
        break;
    case ScriptReply::Kind::CutOff:
        result.kind = SignInReply::Kind::Error;
        result.problem = scriptFailureText(answer);
        break;
    case ScriptReply::Kind::ErrorPage:
        // A page in place of the script's answer (an error page, a network's own sign-in page):
        // its length says nothing about credentials, and its title says what came.
        result.kind = SignInReply::Kind::Error;
        result.problem = scriptFailureText(answer);
        break;
    }
    return result;
}

std::optional<QString> parseUserNameReply(const QString& reply) {
    // Both checks ignore letter case, so "Nothing" is treated like "nothing".
    if (reply.isEmpty() || equalsIgnoreCase(reply, QStringLiteral("nothing")))
        return std::nullopt;
    if (!reply.contains(QStringLiteral("First="), Qt::CaseInsensitive))
        return std::nullopt;
    // The name is the second "="-piece of the first comma field, even when "First=" stood later.
    const QString firstField = reply.section(QLatin1Char(','), 0, 0);
    // For "First=Ann=Lee,Last=B" the first field is "First=Ann=Lee", and piece 1 alone gives
    // "Ann".
    return firstField.section(QLatin1Char('='), 1, 1);
}

std::optional<QString> requestUserName(FormClient& client, const QString& email, int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("adminemail"), email);
    const QString reply = postToScript(client, form, Endpoints::userName, timeoutSeconds, std::nullopt);
    // The client is closed here whatever came back, before the reply is parsed.
    client.close();
    return parseUserNameReply(reply);
}
