/*
 * Builds the keep list for a spread deletion from the album as the service lists it, and posts it.
 * keepListFor first checks that the chosen spread is still listed. keptSpreads then drops it and
 * any null entries, and keepListText joins the remaining ids. requestDeleteSpreads strips one
 * trailing comma before sending.
 */
#include "deletespread.h"

#include <algorithm>

#include "endpoints.h"
#include "formclient.h"

QString keepListText(const QList<qint64>& keptIds) {
    QString text;
    for (qint64 id : keptIds)
        text += QString::number(id) + QLatin1Char(',');
    return text;
}

QList<SpreadPtr> keptSpreads(const QList<SpreadPtr>& listed, const QList<qint64>& goingIds) {
    QList<SpreadPtr> kept;
    for (const SpreadPtr& entry : listed) {
        // Null entries are skipped, so they never reach a keep list.
        if (entry && !goingIds.contains(entry->id))
            kept.append(entry);
    }
    return kept;
}

bool keepsUnshown(const QList<qint64>& keptIds, const QList<qint64>& shownIds) {
    return std::any_of(keptIds.begin(), keptIds.end(),
                       [&shownIds](qint64 id) { return !shownIds.contains(id); });
}

std::optional<QString> keepListFor(const QList<SpreadPtr>& listed, qint64 chosenId) {
    const bool listsIt = std::any_of(listed.begin(), listed.end(), [chosenId](const SpreadPtr& entry) {
        return entry && entry->id == chosenId;
    });
    if (!listsIt)
        return std::nullopt;
    // Listed ids 4, 5, 6 with chosenId 5 give "4,6,".
    return keepListText(spreadIdsOf(keptSpreads(listed, {chosenId})));
}

ScriptReply requestDeleteSpreads(FormClient& client, qint64 albumId, const QString& keepList, qint64 adminId,
                                 int timeoutSeconds) {
    QString ids = keepList;
    // "4,6," is sent as "4,6"; a second trailing comma would stay.
    if (ids.endsWith(QLatin1Char(',')))
        ids.chop(1);
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    form.add(QStringLiteral("spreadnumber"), ids);
    form.add(QStringLiteral("cleanup"), "true");
    form.add(QStringLiteral("adminid"), adminId);
    const ScriptReply reply =
        postScript(client, form, Endpoints::deleteSpread, timeoutSeconds, ReplyWaitMode::EventLoop);
    // The client is closed once the reply is read, whatever the reply was.
    client.close();
    return reply;
}
