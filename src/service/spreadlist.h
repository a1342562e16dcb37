#pragma once

#include <QList>
#include <QString>

#include "endpoints.h"
#include "records.h"

class FormClient;

/// The spread-list script's answer.
struct SpreadListReply {
    enum class Kind {
        Spreads,   ///< a record list, possibly empty
        NoSpreads, ///< "No spreads found"
        Error,     ///< no record marker at all, the empty reply included
    };
    Kind kind = Kind::Error;
    QList<SpreadPtr> spreads; ///< in the reply's order, each with albumid set
    QString problem;          ///< for an Error: why, in words for the message box
    /// Records that cannot be read: another field count (left out of spreads), or an id that is not
    /// a whole number above 0 (in spreads as read). A keep list made from spreads would miss them.
    qsizetype unreadable = 0;
};

/// Reads a spread-list reply: records of 5 fields (id, approved, order, width, height); others are
/// left out and counted as unreadable.
SpreadListReply parseSpreadList(const QString& reply, qint64 albumId);
/// Fetches an album's spreads, with the empty-reply wait.
SpreadListReply requestSpreadList(FormClient& client, qint64 albumId,
                                  int timeoutSeconds = Endpoints::spreadsTimeout);
