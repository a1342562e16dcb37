/*
 * Decides what the service's approval reply says about an album, and supplies the form and address
 * for asking it; approvalFromSpreads lets a caller skip that request when the album's spreads
 * already settle the answer.
 */
#include "approval.h"

#include "app.h"
#include "config.h"
#include "scriptreply.h"
#include "textutil.h"

namespace {
/// A page of markup, however it opens (a comment, an XML prolog, a byte-order mark): no status
/// of the script's starts with a tag.
bool isMarkup(const QString& reply) {
    QString start = reply.trimmed();
    // Byte-order marks can repeat or sit behind blanks, so they are stripped, trimming each time,
    // until none leads.
    while (start.startsWith(QChar(0xFEFF)))
        start = start.mid(1).trimmed();
    // "<<" opens the script's own end marker, after an empty status.
    return startsLikePage(start) ||
           (start.startsWith(QLatin1Char('<')) && !start.startsWith(QLatin1String("<<")));
}
} // namespace

ApprovalStatus parseApprovalStatus(const QString& reply) {
    if (isMarkup(reply))
        return ApprovalStatus::NotAReply;
    const QString marker = QStringLiteral("<<endapproval>>");
    const qsizetype end = reply.indexOf(marker, 0, Qt::CaseInsensitive);
    const QString status = end < 0 ? reply : reply.left(end);
    if (status.isEmpty() || equalsIgnoreCase(status, QStringLiteral("Auth Required")))
        return ApprovalStatus::Unchanged;
    if (equalsIgnoreCase(status, QStringLiteral("all spreads approved")))
        return ApprovalStatus::Approved;
    if (equalsIgnoreCase(status, QStringLiteral("not approved")) ||
        equalsIgnoreCase(status, QStringLiteral("album not found")))
        return ApprovalStatus::NotApproved;
    // Any other status is tried as a date-time: a valid one means the album was approved at that
    // time, anything else counts as not approved.
    const auto approvedAt = App::convertStrToDate(status);
    return approvedAt && approvedAt->isValid() ? ApprovalStatus::Approved : ApprovalStatus::NotApproved;
}

std::optional<bool> approvalFromSpreads(const album& theAlbum) {
    if (theAlbum.spreads.isEmpty())
        return false;
    for (const SpreadPtr& each : theAlbum.spreads) {
        // One null or unapproved spread is enough to leave the answer to the service.
        if (!each || !each->approved)
            return std::nullopt;
    }
    return true;
}

Form approvalReadForm(qint64 albumId) {
    Form form;
    form.add(QStringLiteral("albumid"), albumId);
    return form;
}

QString approvalReadUrl() {
    return Config::secureServiceUrl() + QLatin1String(Endpoints::approval);
}
