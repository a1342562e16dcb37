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

std::optional<QString> keepListFor(const QList<qint64>& albumIds, const QList<qint64>& stripIds, int index) {
    if (albumIds != stripIds || index < 0 || index >= albumIds.size())
        return std::nullopt;
    if (std::any_of(albumIds.begin(), albumIds.end(), [](qint64 id) { return id < 1; }))
        return std::nullopt;
    QList<qint64> kept = albumIds;
    kept.removeAt(index);
    return keepListText(kept);
}

ScriptReply requestDeleteSpreads(FormClient& client, qint64 albumId, const QString& keepList, qint64 adminId,
                                 int timeoutSeconds) {
    QString ids = keepList;
    if (ids.endsWith(QLatin1Char(',')))
        ids.chop(1);
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    form.add(QStringLiteral("spreadnumber"), ids);
    form.add(QStringLiteral("cleanup"), "true");
    form.add(QStringLiteral("adminid"), adminId);
    const ScriptReply reply =
        postScript(client, form, Endpoints::deleteSpread, timeoutSeconds, ReplyWaitMode::EventLoop);
    client.close();
    return reply;
}
