#pragma once

#include <functional>
#include <optional>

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

/// The comment cache rule: what a caller should store in s.comments. A fresh spread keeps its held
/// list unless force is set; otherwise fetch() is asked, and a recognised reply makes the spread
/// fresh. A failed fetch keeps the held list (empty for a spread never fetched) and marks the spread
/// with commentFetchFailed until a fetch succeeds: the failure is no comment, and no badge counts it.
QList<CommentPtr> cachedComments(spread& s, bool force, const std::function<CommentFetch()>& fetch,
                                 double now = dateClockSeconds());

/// The notice the comment pane shows while a spread's comments could not be fetched.
inline const char* const commentFetchFailedNotice = "Error loading comments";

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
    /// why, in words for the message box, never the page itself; an Empty reply is always such a
    /// failure. Empty for the script's own text.
    QString problem;
};

CommentPostReply parseCommentPostReply(const QString& reply);

/// Posts the photographer's comment text, exactly as typed, on a spread.
CommentPostReply requestInsertComment(FormClient& client, qint64 albumId, qint64 spreadId,
                                      const QString& text,
                                      int timeoutSeconds = Endpoints::insertCommentTimeout);
