#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "endpoints.h"
#include "records.h"

class FormClient;

/// What a deletion that reads Velbo's list of the album first says.
namespace DeletionMessages {
inline const QString keptAddedElsewhere =
    QStringLiteral("Velbo holds spreads of this album that were added elsewhere since it was shown. They "
                   "were kept, and the album now shows what Velbo holds.");
/// Why nothing was deleted, as a clause: the list held a record that cannot be read, or did not come.
inline const QString unreadableRecordReason =
    QStringLiteral("Velbo's list of this album holds a spread that Velbo Desktop cannot read");
inline QString listNotReadReason(const QString& albumName) {
    return QStringLiteral("the spreads of \"") + albumName +
           QStringLiteral("\" could not be read from Velbo");
}
inline const QString unreadableRecord =
    QStringLiteral("Nothing was deleted: ") + unreadableRecordReason + QLatin1Char('.');
inline const QString spreadGone =
    QStringLiteral("This spread is no longer on Velbo. The album now shows what Velbo holds.");
/// keptAddedElsewhere and spreadGone once another album is on show: nothing of this one is drawn again, so
/// the sentences that say so are left out.
inline const QString keptAddedElsewhereOffShow =
    QStringLiteral("Velbo holds spreads of this album that were added elsewhere since it was shown. They "
                   "were kept.");
inline const QString spreadGoneOffShow = QStringLiteral("This spread is no longer on Velbo.");
/// The list did not come: why is the album load's own wording of the failure.
inline QString listNotRead(const QString& albumName, const QString& why) {
    return QStringLiteral("Nothing was deleted: ") + listNotReadReason(albumName) + QStringLiteral(". ") +
           why;
}
} // namespace DeletionMessages

/// The keep list of a spread deletion: the ids of the spreads that stay, each followed by ",".
QString keepListText(const QList<qint64>& keptIds);

/// The spreads that stay when those of goingIds are deleted: every other spread of listed, the album
/// as Velbo lists it, in Velbo's order. The service deletes whatever a keep list leaves out, so one
/// made from the album the window read earlier would take spreads added elsewhere since.
QList<SpreadPtr> keptSpreads(const QList<SpreadPtr>& listed, const QList<qint64>& goingIds);

/// Whether a keep list holds a spread that the window never showed: one added elsewhere since.
bool keepsUnshown(const QList<qint64>& keptIds, const QList<qint64>& shownIds);

/// The keep list for deleting the spread chosenId from the album as Velbo lists it; nullopt when
/// Velbo no longer lists it, and there is nothing to delete.
std::optional<QString> keepListFor(const QList<SpreadPtr>& listed, qint64 chosenId);

/// Sends the delete request, which names the spreads to keep; one trailing "," of keepList is
/// dropped. The script's words are not looked at, but a failed request (no reply, a reply cut off,
/// an error page) leaves the outcome unknown: the caller must read the album again.
ScriptReply requestDeleteSpreads(FormClient& client, qint64 albumId, const QString& keepList, qint64 adminId,
                                 int timeoutSeconds = Endpoints::deleteSpreadTimeout);
