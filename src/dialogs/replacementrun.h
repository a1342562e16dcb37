#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "records.h"

class WindowMainBase;

/// A single page, decoded at page width, laid on a white spread as the replacement uploads it.
QImage padReplacementPage(const QImage& page, bool asFirst);

/// What a replacement run did, for its closing message.
struct ReplacementOutcome {
    enum class Kind {
        Done,
        AlbumChanged,      ///< another album became current; the run stopped before its next request
        ReplacementFailed, ///< a spread's upload failed or its file did not decode
        DeletionFailed,    ///< no answer to the deletion of the surplus spreads
        AdditionFailed,    ///< a new spread's upload failed or its file did not decode
        WindowGone,        ///< the main window or the dialog went while a request waited
    };
    Kind kind = Kind::Done;
    int replaced = 0;
    int added = 0;
    int failedPosition = 0; ///< the spread number of the failed replacement

    /// The message that says how far the run got; empty when there is nothing to say.
    QString message(int existing, int files) const;
};
