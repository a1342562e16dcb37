#pragma once

#include <QList>
#include <QString>

#include "endpoints.h"
#include "records.h"

class FormClient;

/// The album-list script's answer.
struct AlbumListReply {
    enum class Kind {
        Albums,   ///< a record list, possibly empty
        NoAlbums, ///< "No Albums Found"
        Error,    ///< no record marker at all, the empty reply included
    };
    Kind kind = Kind::Error;
    QList<AlbumPtr> albums; ///< in the reply's order
    QString problem;        ///< for an Error: why, in words for the message box
};

/// Reads an album-list reply: records of 6 fields, others skipped without notice.
AlbumListReply parseAlbumList(const QString& reply);
/// Fetches the photographer's albums, with the empty-reply wait.
AlbumListReply requestAlbums(FormClient& client, qint64 adminId,
                             int timeoutSeconds = Endpoints::albumsTimeout);

/// The album-deletion script's answer.
struct DeleteAlbumReply {
    enum class Kind {
        NotAuthorized, ///< "done": the service refused
        Completed,     ///< "completed"
        Nothing,       ///< "nothing"
        Empty,         ///< no reply: the request may never have arrived
        Other,         ///< anything else; `reply` holds it
    };
    Kind kind = Kind::Empty;
    QString reply;
    /// For Empty and Other when the request failed (no reply, a reply cut off, an error page):
    /// why, in words for the message box, never the page itself; an Empty reply is always such a
    /// failure. Empty for the script's own text.
    QString problem;
};

DeleteAlbumReply parseDeleteAlbumReply(const QString& reply);
/// Asks the service to delete an album (no empty-reply wait).
DeleteAlbumReply requestDeleteAlbum(FormClient& client, qint64 adminId, qint64 albumId,
                                    int timeoutSeconds = Endpoints::deleteAlbumTimeout);

/// The album-approval script's answer.
struct ApprovalSetReply {
    enum class Kind {
        Stored,  ///< "Approval=" with a value
        Refused, ///< "Approval=" alone
        Error,   ///< anything else, the empty reply included; `reply` holds it
    };
    Kind kind = Kind::Error;
    QString reply;
    /// For an Error when the request failed (no reply, a reply cut off, an error page): why, in
    /// words for the alert, never the page itself. Empty for the script's own text.
    QString problem;
};

ApprovalSetReply parseApprovalSetReply(const QString& reply);
/// Sets an album's approval on the service (no empty-reply wait).
ApprovalSetReply requestAlbumApprovalSet(FormClient& client, qint64 albumId, bool approved,
                                         int timeoutSeconds = Endpoints::approveAlbumTimeout);
/// Sets one spread's approval; the reply is not looked at.
void requestSpreadApprovalSet(FormClient& client, qint64 albumId, qint64 spreadNumber, bool approved,
                              int timeoutSeconds = Endpoints::approveSpreadTimeout);
/// Makes an album available, with the empty-reply wait; the reply is not looked at.
void requestMakeAlbumAvailable(FormClient& client, qint64 adminId, qint64 albumId,
                               int timeoutSeconds = Endpoints::makeAlbumAvailableTimeout);
