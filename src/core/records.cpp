/*
 * Comment-cache clock, staleness test and spread id listing for the album records.
 */
#include "records.h"

double dateClockSeconds() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

bool spread::StaleComments(double now) const {
    constexpr double freshSeconds = 60;
    // Catches -1 (never fetched) and NaN alike, so both count as stale.
    if (!(commentAGE > 0))
        return true;
    return now - commentAGE >= freshSeconds;
}

QList<qint64> spreadIdsOf(const QList<SpreadPtr>& spreads) {
    QList<qint64> ids;
    ids.reserve(spreads.size());
    for (const SpreadPtr& entry : spreads)
        ids.append(entry ? entry->id : 0);
    return ids;
}
