#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "endpoints.h"

class FormClient;

/// The keep list of a spread deletion: the ids of the spreads that stay, each followed by ",".
QString keepListText(const QList<qint64>& keptIds);

/// The keep list for deleting the spread at index, built from the album's spread ids and checked
/// against the ids the strip shows. nullopt (nothing may be sent) when the two lists differ, the
/// index is not in them, or any id is below 1 and so not a spread the service knows.
std::optional<QString> keepListFor(const QList<qint64>& albumIds, const QList<qint64>& stripIds, int index);

/// Sends the delete request, which names the spreads to keep; one trailing "," of keepList is
/// dropped. The script's words are not looked at, but a failed request (no reply, a reply cut off,
/// an error page) leaves the outcome unknown: the caller must read the album again.
ScriptReply requestDeleteSpreads(FormClient& client, qint64 albumId, const QString& keepList, qint64 adminId,
                                 int timeoutSeconds = Endpoints::deleteSpreadTimeout);
