#include "replacementrun.h"

#include <algorithm>

QString ReplacementOutcome::message(int existing, int files) const {
    const int toReplace = std::min(existing, files);
    switch (kind) {
    case Kind::Done:
    case Kind::WindowGone:
        return QString();
    case Kind::AlbumChanged:
        if (deleted > 0)
            return QStringLiteral("Another album was opened while the spreads were being replaced, so the "
                                  "replacement stopped. All %1 spreads were replaced and the %2 spreads "
                                  "after them were deleted; %3")
                .arg(replaced)
                .arg(deleted)
                .arg(renumbered ? QStringLiteral("the new order was sent.")
                                : QStringLiteral("the new order was not sent."));
        return QStringLiteral(
                   "Another album was opened while the spreads were being replaced, so the replacement "
                   "stopped. %1 of %2 spreads were replaced; nothing was deleted or added.")
            .arg(replaced)
            .arg(toReplace);
    case Kind::ReplacementFailed:
        return QStringLiteral("Spread %1 could not be replaced, so the replacement stopped there. %2 of %3 "
                              "spreads were replaced; nothing was deleted or added.")
            .arg(failedPosition)
            .arg(replaced)
            .arg(toReplace);
    case Kind::DeletionFailed:
        return QStringLiteral("All %1 spreads were replaced, but the spreads after them could not be "
                              "deleted for certain: %2. The album now shows what Velbo holds.")
            .arg(replaced)
            .arg(failure);
    case Kind::RenumberFailed:
        return QStringLiteral("All %1 spreads were replaced and the %2 spreads after them were deleted. "
                              "We were unable to reorder the spreads; the album now shows what Velbo "
                              "holds.")
            .arg(replaced)
            .arg(deleted);
    case Kind::AdditionFailed:
        return QStringLiteral(
                   "All %1 spreads were replaced, but only %2 of %3 new spreads could be added, so "
                   "the replacement stopped there.")
            .arg(replaced)
            .arg(added)
            .arg(files - existing);
    }
    return QString();
}
