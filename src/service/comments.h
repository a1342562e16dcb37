#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "endpoints.h"
#include "records.h"

class FormClient;

/// A comment list as the service gave it, or nullopt when the fetch failed (no reply, an error
/// page, anything without a record marker).
using CommentFetch = std::optional<QList<CommentPtr>>;

/// Reads a get-comments reply: "No Comments Found" is an empty list; otherwise every
/// "<<endcomment>>" record of four fields becomes a comment, in reply order.
CommentFetch parseCommentsReply(const QString& reply);

/// Fetches the comments of one spread of one album.
CommentFetch requestComments(FormClient& client, qint64 albumId, qint64 spreadId,
                             int timeoutSeconds = Endpoints::commentsTimeout);

/// The one-comment list that stands for a failed fetch: the photographer's "Error loading comments",
/// dated now.
QList<CommentPtr> failedFetchComments(const QDateTime& now = QDateTime::currentDateTime());

/// The comment cache rule: what a caller should store in s.comments. A fresh spread keeps its held
/// list unless force is set; otherwise fetch() is asked, and a recognised reply makes the spread
/// fresh. When the fetch fails, a spread that was fetched before keeps its held list and only a
/// spread never fetched gets the failure list.
QList<CommentPtr> cachedComments(spread& s, bool force, const std::function<CommentFetch()>& fetch,
                                 double now = dateClockSeconds());

/// What the insert-comment script answered.
struct CommentPostReply {
    enum class Kind {
        Posted,     ///< "CommentId=" and an id
        BarePrefix, ///< "CommentId=" alone
        Empty,      ///< nothing came back
        Other,      ///< anything else; `reply` holds it for the message
    };
    Kind kind = Kind::Empty;
    qint64 commentId = 0;
    QString reply;
    /// For Empty and Other when the request failed (no reply, a reply cut off, an error page):
    /// why, in words for the message box, never the page itself. Empty for the script's own text.
    QString problem;
};

CommentPostReply parseCommentPostReply(const QString& reply);

/// Posts the photographer's comment text, exactly as typed, on a spread.
CommentPostReply requestInsertComment(FormClient& client, qint64 albumId, qint64 spreadId,
                                      const QString& text,
                                      int timeoutSeconds = Endpoints::insertCommentTimeout);
