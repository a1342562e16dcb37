#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include "endpoints.h"

class FormClient;

/// The upload form of a picture: encoded afresh as JPEG at the encoder's default quality, then
/// Base64 in lines of 76 characters.
QString pictureText(const QImage& picture);

/// What the add-spread script answered.
struct AddSpreadReply {
    enum class Kind {
        Added,       ///< "SpreadNumber=" and an id above 0
        NotUploaded, ///< 13 characters (the bare prefix), or the prefix with an id not above 0
        Other,       ///< any other text; `reply` holds it for the message
        Empty,       ///< nothing came back in time
    };
    Kind kind = Kind::Empty;
    qint64 spreadId = 0;
    QString reply;
    /// For Other and Empty when the request failed (no reply, a reply cut off, an error page):
    /// why, in words for the message box, never the page itself; an Empty reply is always such a
    /// failure. Empty for the script's own text.
    QString problem;
};

AddSpreadReply parseAddSpreadReply(const QString& reply);

/// The add-spread script's answer read by its rules, with `problem` set when the request failed.
AddSpreadReply judgeAddSpreadReply(const ScriptReply& answer);

/// The fields of an upload that both the add and the replace script take.
struct SpreadUpload {
    qint64 albumId = 0;
    QImage picture;
    double displayOrder = 0;
    qint64 adminId = 0;
};

/// Uploads a picture as a new spread of the album.
AddSpreadReply requestAddSpread(FormClient& client, const SpreadUpload& upload,
                                int timeoutSeconds = Endpoints::addSpreadTimeout);

/// Uploads a new picture for an existing spread; true when the script answered exactly "1".
bool requestReplaceSpread(FormClient& client, const SpreadUpload& upload, qint64 spreadId,
                          int timeoutSeconds = Endpoints::updateSpreadImageTimeout);

/// The renumber request for an album's spread ids in list order, with the reply that confirms it.
struct RenumberRequest {
    QString spreadNumbers; ///< the ids joined by ","
    QString displayOrders; ///< 1..n joined by ","
    QString expectedReply; ///< id, position and "1" for every spread, run together
};

RenumberRequest buildRenumberRequest(const QList<qint64>& spreadIds);

enum class RenumberResult {
    Confirmed, ///< the service repeated the new order exactly
    Refused,   ///< an id below 1 was not sent: such a spread is not on the service
    Failed,    ///< any other reply: another order, a page, a reply cut off
    NoReply,   ///< nothing came back in time: the service may have renumbered all the same
};

/// Renumbers the whole album on the service in one request, on a client of its own. An empty reply
/// that confirms nothing is followed by the empty-reply wait, which takes no user input.
RenumberResult requestRenumberAlbum(qint64 albumId, const QList<qint64>& spreadIds,
                                    int timeoutSeconds = Endpoints::reindexAlbumTimeout);

/// What the older one-spread position script answered.
struct SpreadPositionReply {
    bool ok = false;
    std::optional<qint64> newSpreadId; ///< set when the script answered with "SpreadNumber="
};

/// The older renumbering, one request per spread.
SpreadPositionReply requestSpreadPosition(qint64 albumId, qint64 spreadId, int displayOrder,
                                          int timeoutSeconds = Endpoints::updateSpreadDataTimeout);

/// The older request that asks the service to renumber the album by itself; true on "done".
bool requestServiceReindex(qint64 albumId, int timeoutSeconds = Endpoints::updateSpreadReindexTimeout);
