/*
 * Sorts what a script sent back into a ScriptReply, and turns failures into wording for a message
 * box. classifyScriptReply checks for a cut-off reply first, then an error status or a page-like
 * body, then an empty body, and otherwise takes the text as a Reply. scriptFailureText phrases a
 * failure, preferring the page title and then the status. unrecognisedReplyText and
 * failureWithReason build on it.
 */
#include "scriptreply.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

bool startsLikePage(const QString& body) {
    // Compiled once and shared by every call.
    static const QRegularExpression page(QStringLiteral("^\\s*<(!DOCTYPE|html)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return page.match(body).hasMatch();
}

namespace {

/// The page's title as plain text: entities resolved, tags and runs of blanks gone.
QString titleOf(const QString& body) {
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(body);
    if (!match.hasMatch())
        return QString();
    // Entities and tags are resolved by Qt's HTML reader: "A &amp; B" becomes "A & B".
    const QString plain = QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText();
    // A title is a line; a long one is no help in a message box.
    constexpr int longest = 120;
    // Runs of whitespace collapse first, then a 200-character title keeps its first 120
    // characters.
    return plain.simplified().left(longest);
}
} // namespace

ScriptReply classifyScriptReply(const QString& body, bool cut, long status) {
    ScriptReply reply;
    reply.status = status;
    // Cut is tested first, so a partial body is never kept, even when its status is an error.
    if (cut) {
        reply.kind = ScriptReply::Kind::CutOff;
        return reply;
    }
    constexpr long firstErrorStatus = 400;
    // Status 500 with body "oops" is an ErrorPage with no title; status 200 with "<html>…" is an
    // ErrorPage too.
    if (status >= firstErrorStatus || startsLikePage(body)) {
        reply.kind = ScriptReply::Kind::ErrorPage;
        reply.text = body;
        reply.pageTitle = titleOf(body);
        return reply;
    }
    // An empty body below status 400 stays NoReply, with its status recorded.
    if (body.isEmpty())
        return reply;
    reply.kind = ScriptReply::Kind::Reply;
    reply.text = body;
    return reply;
}

QString scriptFailureText(const ScriptReply& reply) {
    switch (reply.kind) {
    case ScriptReply::Kind::Reply:
        return QString();
    case ScriptReply::Kind::NoReply:
        return ServiceMessages::noReply;
    case ScriptReply::Kind::CutOff:
        return QStringLiteral("The reply from Velbo was cut off, Please check your Connection");
    case ScriptReply::Kind::ErrorPage:
        if (!reply.pageTitle.isEmpty())
            return QStringLiteral("Velbo answered with an error page: ") + reply.pageTitle;
        // A titled page is described by its title; without one, the status is used only when it is
        // 400 or above.
        if (reply.status >= 400)
            return QStringLiteral("Velbo answered with an error page (status %1)").arg(reply.status);
        return QStringLiteral("Velbo answered with an error page");
    }
    return QString();
}

QString unrecognisedReplyText(const ScriptReply& reply) {
    if (reply.failed())
        return scriptFailureText(reply);
    return QStringLiteral("Velbo's reply could not be read");
}

QString failureWithReason(const QString& message, const ScriptReply& reply) {
    // For Reply and NoReply, the message is returned unchanged.
    if (reply.kind != ScriptReply::Kind::ErrorPage && reply.kind != ScriptReply::Kind::CutOff)
        return message;
    return message + QLatin1Char('\n') + scriptFailureText(reply);
}
