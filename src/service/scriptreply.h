#pragma once

#include <QString>

/// What came back from one of the service's scripts, before the script's own reply rules look at
/// the text. Every classic request is classified here, so that the words for a failed request
/// come from one place.
struct ScriptReply {
    enum class Kind {
        Reply,     ///< a whole body that is no error page; the script's rules read `text`
        NoReply,   ///< nothing came back: no connection, a time-out, an empty body
        CutOff,    ///< the body ended before its end: never to be read as a reply
        ErrorPage, ///< an HTTP error status, or an HTML page: the script's rules may still know it
    };
    Kind kind = Kind::NoReply;
    /// The body as text; empty for NoReply and CutOff, so that nothing reads half a reply.
    QString text;
    long status = 0;   ///< the HTTP status; 0 when none arrived
    QString pageTitle; ///< the error page's title, plain text; empty when it has none
    /// For NoReply: why no server was reached (a name that did not resolve, a refused
    /// connection), in words; empty when one was reached but nothing came back in time.
    QString unreachable;

    bool failed() const { return kind != Kind::Reply; }
};

/// Whether a body is an HTML page: it starts (after blanks) with "<!DOCTYPE" or "<html" in any
/// letter case. No script of the service answers with one.
bool startsLikePage(const QString& body);

/// Classifies a body: status 400 or above, or a body that starts (after blanks) with "<!DOCTYPE"
/// or "<html" in any letter case, is an error page.
ScriptReply classifyScriptReply(const QString& body, bool cut, long status);

/// Why a request failed, as one sentence for the message box; never markup. Empty for a Reply.
QString scriptFailureText(const ScriptReply& reply);

/// The same for a whole reply the script's rules did not recognise: the failure's words for a
/// failed request, "unreadable" wording otherwise.
QString unrecognisedReplyText(const ScriptReply& reply);

/// A request's own failure message, for the requests that show fixed words rather than the reply:
/// the message alone when the script answered or nothing came back, since it covers both; with the
/// reason on a line after it when a page or a reply cut off came instead.
QString failureWithReason(const QString& message, const ScriptReply& reply);

/// What a message box shows for a reply record (with `reply` and `problem`) that the script's rules
/// did not take: why the request failed, or else the script's own text as it came. An error page is
/// never shown as it came.
template <class Reply> QString shownReply(const Reply& record) {
    return record.problem.isEmpty() ? record.reply : record.problem;
}

namespace ServiceMessages {
/// No reply in time: the program's long-standing words for it.
inline const QString noReply = QStringLiteral("We didn't hear back in time, Please check your Connection");
} // namespace ServiceMessages
