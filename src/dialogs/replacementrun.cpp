#include "replacementrun.h"

#include <algorithm>

#include <QStringList>

#include "deletespread.h"
#include "scriptreply.h"

namespace {
/// "3 of 4 spreads were replaced", or, when the service did not confirm all it was sent,
/// "3 of 4 replacements were sent and 2 of them confirmed".
QString sentAndConfirmed(int sent, int confirmed, int of, const QString& done, const QString& requests) {
    if (sent == confirmed)
        return QStringLiteral("%1 of %2 %3").arg(confirmed).arg(of).arg(done);
    return QStringLiteral("%1 of %2 %3 were sent and %4 of them confirmed")
        .arg(sent)
        .arg(of)
        .arg(requests)
        .arg(confirmed);
}
} // namespace

QString ReplacementOutcome::message(int existing, int files) const {
    QString lead;
    switch (kind) {
    case Kind::Done:
        return keptUnshown ? DeletionMessages::keptAddedElsewhere : QString();
    case Kind::WindowGone:
        return QString();
    case Kind::AlbumChanged:
        lead = QStringLiteral("Another album was opened while the spreads were being replaced, so the "
                              "replacement stopped.");
        break;
    case Kind::ReplacementFailed:
        lead = QStringLiteral("Spread %1 could not be replaced, so the replacement stopped there.")
                   .arg(failedPosition);
        break;
    case Kind::ListUnread:
        lead = QStringLiteral("Nothing was sent to delete the spreads after the replaced ones: %1.")
                   .arg(failure);
        break;
    case Kind::DeletionFailed:
        lead = QStringLiteral("The spreads after the replaced ones could not be deleted for certain: %1.")
                   .arg(failure);
        break;
    case Kind::RenumberFailed:
        lead = renumberUnanswered
                   ? ServiceMessages::noReply + QLatin1Char('.')
                   : QStringLiteral("We were unable to reorder the spreads after the deletion.");
        break;
    case Kind::AdditionFailed:
        lead = QStringLiteral("Spread %1 could not be added, so the replacement stopped there.")
                   .arg(failedPosition);
        break;
    }

    // Every step the run had to take, with what the service was sent and what it confirmed.
    QStringList steps;
    const int toReplace = std::min(existing, files);
    if (toReplace > 0)
        steps << sentAndConfirmed(replacementsSent, replaced, toReplace,
                                  QStringLiteral("spreads were replaced"), QStringLiteral("replacements"));
    const int surplus = existing - files;
    const int toAdd = files - existing;
    // At most one of the two has anything to do.
    if ((surplus > 0 && !deletionSent) || (toAdd > 0 && additionsSent == 0))
        steps << QStringLiteral("nothing was deleted or added");
    if (surplus > 0 && deletionSent) {
        steps << (deleted > 0 ? QStringLiteral("the %1 spreads after them were deleted").arg(deleted)
                              : QStringLiteral("the deletion of the %1 spreads after them was sent but not "
                                               "confirmed")
                                    .arg(surplus));
        // A confirmed order ends the run: there is nothing to say then.
        if (deleted > 0 && !renumbered)
            steps << (renumberSent ? QStringLiteral("the new order was sent but not confirmed")
                                   : QStringLiteral("the new order was not sent"));
    }
    if (toAdd > 0 && additionsSent > 0)
        steps << sentAndConfirmed(additionsSent, added, toAdd, QStringLiteral("new spreads were added"),
                                  QStringLiteral("new spreads"));

    QString text = lead + QLatin1Char(' ') + steps.join(QStringLiteral("; ")) + QLatin1Char('.');
    // Only the album that is still on show is read again after the run; the sentence about kept
    // spreads says so itself.
    if (keptUnshown)
        text += QLatin1Char(' ') + (kind == Kind::AlbumChanged ? DeletionMessages::keptAddedElsewhereOffShow
                                                               : DeletionMessages::keptAddedElsewhere);
    else if (kind != Kind::AlbumChanged)
        text += QStringLiteral(" The album now shows what Velbo holds.");
    return text;
}
