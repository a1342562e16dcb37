/*
 * Fetches and posts spread comments through the service's scripts, and decides when a spread's
 * held comment list is replaced. requestComments posts the album and spread ids, and
 * parseCommentsReply turns the reply into comment records, or into nullopt when it cannot be read.
 * cachedComments wraps any such fetch with the spread's staleness check and failure flag.
 * requestInsertComment posts one comment and sorts the answer with parseCommentPostReply. It
 * attaches the request's failure words only when the answer was not recognised.
 */
#include "comments.h"

#include "app.h"
#include "endpoints.h"
#include "formclient.h"
#include "textutil.h"

namespace {
constexpr int commentFieldCount = 4;
}

CommentFetch parseCommentsReply(const QString& reply) {
    // The sentinel is checked before any record parsing, so it gives an empty list rather than a
    // failed fetch.
    if (equalsIgnoreCase(reply, QStringLiteral("No Comments Found")))
        return QList<CommentPtr>();
    // An empty optional from parseRecords is passed on as a failed fetch.
    const auto records = parseRecords(reply, QStringLiteral("<<endcomment>>"), commentFieldCount);
    if (!records)
        return std::nullopt;
    QList<CommentPtr> comments;
    comments.reserve(records->size());
    for (const QStringList& fields : *records) {
        auto entry = std::make_shared<comment>();
        entry->id = leadingNumber(fields[0]);
        entry->date = App::convertStrToDate(fields[1]);
        entry->author = fields[2];
        entry->commentstr = fields[3];
        comments.append(std::move(entry));
    }
    return comments;
}

CommentFetch requestComments(FormClient& client, qint64 albumId, qint64 spreadId, int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    form.add(QStringLiteral("spreadnumber"), spreadId);
    const QString reply =
        postToScript(client, form, Endpoints::comments, timeoutSeconds, ReplyWaitMode::EventLoop);
    return parseCommentsReply(reply);
}

QList<CommentPtr> cachedComments(spread& s, bool force, const std::function<CommentFetch()>& fetch,
                                 double now) {
    // A fresh spread with force unset makes no request at all.
    if (!force && !s.StaleComments(now))
        return s.comments;
    CommentFetch fetched = fetch();
    if (!fetched) {
        // A passing failure must not wipe comments we already showed.
        s.commentFetchFailed = true;
        return s.comments;
    }
    s.commentFetchFailed = false;
    // The age is stamped with the clock read after fetch() returns, not with now, so the time a
    // slow fetch takes is not counted against the list.
    s.commentAGE = dateClockSeconds();
    return std::move(*fetched);
}

CommentPostReply parseCommentPostReply(const QString& reply) {
    const QString prefix = QStringLiteral("CommentId=");
    CommentPostReply result;
    result.reply = reply;
    if (reply.isEmpty()) {
        result.kind = CommentPostReply::Kind::Empty;
        return result;
    }
    if (!startsWithIgnoreCase(reply, prefix)) {
        result.kind = CommentPostReply::Kind::Other;
        return result;
    }
    // "CommentId=" alone is BarePrefix. "CommentId=57" is Posted, with the id read from "57". The
    // prefix test ignores case, so "commentid=57" is Posted too.
    if (reply.size() == prefix.size()) {
        result.kind = CommentPostReply::Kind::BarePrefix;
        return result;
    }
    result.kind = CommentPostReply::Kind::Posted;
    result.commentId = leadingNumber(reply.mid(prefix.size()));
    return result;
}

CommentPostReply requestInsertComment(FormClient& client, qint64 albumId, qint64 spreadId,
                                      const QString& text, int timeoutSeconds) {
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    form.add(QStringLiteral("spreadnumber"), spreadId);
    form.add(QStringLiteral("author"), "P");
    form.add(QStringLiteral("commentstr"), text);
    const ScriptReply answer =
        postScript(client, form, Endpoints::insertComment, timeoutSeconds, ReplyWaitMode::EventLoop);
    CommentPostReply result = parseCommentPostReply(answer.text);
    // Posted and BarePrefix are the script's own answers, so problem stays empty for them.
    if (result.kind == CommentPostReply::Kind::Empty || result.kind == CommentPostReply::Kind::Other)
        result.problem = scriptFailureText(answer);
    return result;
}
